#pragma once
// The instrument's catalog answers: a header "used,free," and entries in a text form
// (dates as dd-mm-yyyy, times as hh:mm:ss) or a numeric form (one field per number).
// Everything here works on the collected answer text; every read is bounds-checked.
#include <string_view>

#include "file_props.h"

namespace ombrix {

// At most this many file and, separately, directory entries per catalog.
constexpr size_t kMaxCatalogEntries = 2000;

struct CatalogHeader {
    bool readable = false;  // false when a field was too long to read
    double used = 0, free = 0;
};

// Cuts the header (up to and including the second comma) off text and reads its numbers.
// rest receives what follows the header; the result tells whether entries may follow.
bool splitCatalogHeader(std::string_view text, CatalogHeader& header, std::string_view& rest);

// Parses the file entries of rest, appending at most kMaxCatalogEntries to out.
// Returns how many were appended.
size_t parseFileEntries(std::string_view rest, CFilePropsList& out);
// The same for the directory entries of a directory answer.
size_t parseDirectoryEntries(std::string_view rest, CFilePropsList& out);

// One entry in the normalised form "name,[suffix,number,]date,time"; false when it does
// not hold a complete entry.
bool parseEntry(std::string_view entry, bool directory, CFileProps& out);

}  // namespace ombrix
