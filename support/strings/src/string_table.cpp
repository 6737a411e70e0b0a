/*
 * Binary-searches a table that must be sorted by id; an absent id gives an empty view, just as an
 * empty stored text does.
 */
#include "string_table.h"

#include <algorithm>

namespace voxlin {

std::string_view findText(StringTable table, uint32_t id) {
    auto it = std::lower_bound(table.begin(), table.end(), id,
                               [](const StringEntry& e, uint32_t key) { return e.id < key; });
    if (it == table.end() || it->id != id) return {};
    return {it->text, it->length};
}

}  // namespace voxlin
