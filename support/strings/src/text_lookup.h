#pragma once
// Look-up of a text by id as the program sees it: the load buffer's limit and the
// continuation of texts that end in an underscore.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "string_table.h"

namespace voxlin {

// The load buffer holds 2048 bytes with the terminator.
constexpr std::size_t kLoadLimit = 2047;

// The text of id cut at kLoadLimit; nothing when the id is missing or its text empty.
std::optional<std::string> loadText(StringTable table, uint32_t id);

// loadText, then while the text ends in "_" the underscore is replaced by the text of the
// next id; a next text shorter than two characters is skipped, a missing one ends the
// joining with the underscore kept. The result is cut at kLoadLimit.
std::optional<std::string> loadJoinedText(StringTable table, uint32_t id);

}  // namespace voxlin
