// How often a generation tells its progress, and whether it was asked to stop.
#pragma once

#include <cstddef>
#include <functional>

#include "programfile/WriteProgramFile.h"

namespace programfile {

/// Tells Options::progress how far the generation has come: after each folder (Tell) and every
/// so many entries listed (Entry), the count shared by every listing of the run. False once the
/// caller asked to stop.
class Pace {
 public:
  /// How many entries go between two tellings.
  static constexpr std::size_t kEvery = 256;

  Pace(const Options& options, const Findings& findings)
      : m_progress(options.progress), m_findings(findings) {}

  /// Another entry listed. `listing`: while a folder of the walk is being listed, which counts
  /// among the folders walked (one large folder is "1 folder").
  bool Entry(bool listing) { return ++m_sinceTold != kEvery || Tell(listing); }

  bool Tell(bool listing) {
    m_sinceTold = 0;
    return !m_progress ||
           m_progress({m_findings.foldersWalked + (listing ? 1 : 0), m_findings.drawingCount});
  }

 private:
  const std::function<bool(const Progress&)>& m_progress;
  const Findings& m_findings;
  std::size_t m_sinceTold = 0;
};

}  // namespace programfile
