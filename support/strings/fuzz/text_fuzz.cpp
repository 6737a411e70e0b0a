// Feeds arbitrary bytes through everything that reads table texts and caller texts: a
// translated table may hold any format, continuation or delta text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi_format.h"
#include "ctrl_sizes.h"
#include "string_table.h"
#include "text_lookup.h"

using namespace voxlin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    // Split the input at 0x1F into up to eight texts: a small table with ids 10, 11, 12...
    std::vector<std::string> texts;
    size_t start = 0;
    while (texts.size() < 8) {
        size_t cut = input.find('\x1f', start);
        texts.emplace_back(input.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    std::vector<StringEntry> entries;
    for (size_t k = 0; k < texts.size(); ++k)
        entries.push_back({uint32_t(10 + k), uint32_t(texts[k].size()), texts[k].data()});

    int32_t sizes[4];
    parseCtrlSizes(texts[0], sizes);

    // The other texts are the arguments, each in a buffer of exactly its size and terminator
    // (a zero UTF-16 unit too, for "%S"), so reading past one is caught. Specifiers beyond
    // them take 0, as the exports pass it.
    std::vector<std::vector<char>> buffers;
    std::vector<uintptr_t> args;
    for (size_t k = 1; k < texts.size(); ++k) {
        buffers.emplace_back(texts[k].begin(), texts[k].end());
        buffers.back().push_back('\0');
        buffers.back().push_back('\0');
        if (buffers.back().size() % 2) buffers.back().push_back('\0');
    }
    for (auto& b : buffers) args.push_back(reinterpret_cast<uintptr_t>(b.data()));

    std::optional<std::string> joined = loadJoinedText(entries, 10);
    if (joined) {
        std::string out = formatAnsi(*joined, args);
        if (out.size() > kFormatLimit) __builtin_trap();
    }
    return 0;
}
