#pragma once
// Layout deltas of a control, kept in the string table as up to four comma-separated integers.
#include <cstdint>
#include <string_view>

namespace voxlin {

// Reads up to four integers ("-10, 5"): each optional blanks, an optional sign and at least
// one digit, then blanks and a comma before the next. Stops at the first break and returns
// how many were stored; out[] beyond that is untouched. Values beyond 32 bits saturate.
int parseCtrlSizes(std::string_view text, int32_t out[4]);

}  // namespace voxlin
