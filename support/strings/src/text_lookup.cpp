#include "text_lookup.h"

namespace voxlin {

std::optional<std::string> loadText(StringTable table, uint32_t id) {
    std::string_view text = findText(table, id);
    if (text.empty()) return std::nullopt;
    return std::string(text.substr(0, kLoadLimit));
}

std::optional<std::string> loadJoinedText(StringTable table, uint32_t id) {
    std::optional<std::string> text = loadText(table, id);
    if (!text || text->size() <= 1) return text;
    // Every round moves to the next id, and the first missing id ends the loop, so a table
    // of any shape ends it; the id wraps to 0 rather than overflowing.
    while (!text->empty() && text->back() == '_') {
        ++id;
        std::optional<std::string> next = loadText(table, id);
        if (!next) break;
        text->pop_back();
        if (next->size() < 2) continue;
        text->append(*next, 0, kLoadLimit - text->size());
    }
    return text;
}

}  // namespace voxlin
