// What the dialog's message boxes say of a generation: a report turned into the box's text.
#pragma once

#include <cstddef>
#include <string>

#include "programfile/WriteProgramFile.h"

namespace reporttext {

/// A box's text: its first `summaryLength` bytes above, what follows the line break after them
/// in a text area that scrolls; `warned` where it tells of more than a file written.
struct Told {
  std::string text;
  std::size_t summaryLength = 0;
  bool warned = false;
};

/// Why the generation failed, in one box; empty for a success, and for a cancel, the user's own
/// choice.
std::string Failure(const programfile::Report& report);

/// Failure's text as its box shows it: where it names what was left out, the summary above the
/// names, which a long list puts in a text area that scrolls.
Told FailureBox(const programfile::Report& report);

/// What a walk of a tree wrote, and all it has to tell with it: its first line says how many
/// folders were left out, unread or for their names.
Told Tree(const programfile::Report& report);

/// What a generation of one folder has to tell with the file it wrote, where `savedElsewhere`
/// says where it went; empty text where a success has nothing to tell.
Told Folder(const programfile::Report& report, bool savedElsewhere);

/// The question whether to save the file elsewhere, where its place takes none.
std::string AnotherPlaceQuestion(const programfile::Report& report);

/// A place the user chose that failed, by the name the user gave it; empty where the failure is
/// none of the place's, to be told in its own words.
std::string ChosenPlaceFailed(const programfile::Report& report);

/// A place the user chose that cannot even be named to the system, and the system's reason.
std::string ChosenPathRefused(const std::string& chosen, const std::string& reason);

}  // namespace reporttext
