#pragma once

#include <string>
#include <string_view>

#include "programfile/WriteProgramFile.h"

// What vornexgen tells its user, in words, one line each.
namespace cli {

/// `text` as a terminal can show it: control bytes escaped as \xNN, the rest unchanged.
std::string Printable(std::string_view text);

/// Why a byte cannot stand in a drawing's path.
std::string DescribeUnsafeByte(unsigned char byte);

std::string SuccessLine(const programfile::Report& report);
std::string LeftOutLine(const programfile::LeftOutName& leftOut);
std::string FailureLine(const programfile::Report& report);

}  // namespace cli
