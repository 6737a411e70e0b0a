#pragma once
// The string table: texts sorted by id. The built-in one is generated from strings.tsv at
// build time; the look-up functions take any table so that tests can bring their own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace voxlin {

struct StringEntry {
    uint32_t id;
    uint32_t length;
    const char* text;  // Windows-1252 bytes, length of them
};

using StringTable = std::span<const StringEntry>;

extern const StringEntry kBuiltInEntries[];
extern const std::size_t kBuiltInCount;

inline StringTable builtInTable() { return {kBuiltInEntries, kBuiltInCount}; }

// The stored text of id; empty when the table has no such id.
std::string_view findText(StringTable table, uint32_t id);

}  // namespace voxlin
