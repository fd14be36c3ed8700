// What vornexgen tells its user, in words and in the user's language, one line each.
#pragma once

#include <string>
#include <vector>

#include "programfile/WriteProgramFile.h"

namespace cli {

/// Why a byte cannot stand in a drawing's path.
std::string DescribeUnsafeByte(unsigned char byte);

/// What stands where the program file was to go, in words: "a fifo".
std::string DescribeEntryKind(platform::EntryKind kind);

/// `target` names where the file went: its path, or standard output. In a tree, the folders left
/// out (unread, or for their names) are counted in it.
std::string SuccessLine(const programfile::Report& report, const std::string& target);
std::string FailureLine(const programfile::Report& report, const std::string& target);
/// Where the drawings' folder takes no new file (a read-only medium, no right to write it): what
/// to do, -o; empty for any other failure. Only for a run without -o.
std::string ElsewhereLine(const programfile::Report& report);
/// Where the file was written but the old one, set aside to make room for it, could not be
/// removed: the warning that names it; empty otherwise.
std::string OldFileAsideLine(const programfile::Report& report);
/// The names left out, each that the report kept, and a count of the rest, folders apart from
/// names: each is a drawing, or a folder of them, missing from the file. For a failure, those of
/// Step::kNothingWritable; none for any other.
std::vector<std::string> LeftOutLines(const programfile::Report& report);
/// The paths written that I-Deas will not take: the directory's, then each name's, as many as a
/// message lists and a count of the rest.
std::vector<std::string> WarningLines(const programfile::Report& report);
/// What a walk of a tree could not read or walked once only: the folders not entered or listed,
/// or listed in part, and those reached again by another path.
std::vector<std::string> WalkLines(const programfile::Report& report);
/// The names that stand more than once: in more than one folder of a tree, each with its
/// folders, or in one folder in other letter cases, with their names.
std::vector<std::string> SameNameLines(const programfile::Report& report);
/// The line a walk's progress is shown in, redrawn as it goes.
std::string ProgressLine(const programfile::Progress& progress);
/// The paths written in their short form, since I-Deas takes only that: the directory's, then
/// each name's, as many as a message lists and a count of the rest.
std::vector<std::string> ShortFormLines(const programfile::Report& report);

}  // namespace cli
