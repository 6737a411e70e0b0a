// Catalog answers from the instrument: header, file entries and directory entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalog_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ombrix::CatalogHeader header;
    std::string_view rest;
    CFilePropsList files, dirs;
    // Entries are parsed only after the header splits off, and files and directories are both read
    // from the same remainder.
    if (ombrix::splitCatalogHeader(text, header, rest)) {
        ombrix::parseFileEntries(rest, files);
        ombrix::parseDirectoryEntries(rest, dirs);
    }
    if (files.size() > ombrix::kMaxCatalogEntries || dirs.size() > ombrix::kMaxCatalogEntries) __builtin_trap();
    for (const auto& e : files)
        if (e.name.size() > 254 || e.suffix.size() > 255 || e.directory != 0) __builtin_trap();
    CFileProps one;
    // The whole input goes to parseEntry too, with the size's parity choosing the flag so both
    // settings are exercised.
    ombrix::parseEntry(text, size % 2 == 0, one);
    return 0;
}
