#pragma once

#include <string>
#include <string_view>

#include "programfile/WriteProgramFile.h"

// What vornexgen tells its user, in words, one line each.
namespace cli {

/// Why a byte cannot stand in a drawing's path.
std::string DescribeUnsafeByte(unsigned char byte);

std::string SuccessLine(const programfile::Report& report);
std::string LeftOutLine(const programfile::LeftOutName& leftOut);
std::string FailureLine(const programfile::Report& report);

}  // namespace cli
