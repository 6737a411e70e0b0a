#pragma once
// Version information of our binaries. Each binary carries its file and product version
// (four 16-bit numbers each) in a small blob of its own, found again in the file by its
// marker, so the versions can be read from a file without loading it.
#include <cstdint>
#include <string>

namespace desktop {

struct FileVersion {
    uint16_t file[4] = {0, 0, 0, 0};
    uint16_t product[4] = {0, 0, 0, 0};
};

// The blob as laid down in a binary: 16 marker bytes, then the eight numbers little-endian.
struct FileVersionBlob {
    char marker[16];
    uint16_t numbers[8];
};

// Reads the blob of the file; false when the file is missing or carries none.
bool readFileVersion(const std::string& path, FileVersion& out);
// "a.b.c.d" of four unsigned numbers, no leading zeros.
std::string versionText(const uint16_t v[4]);

}  // namespace desktop

// Place once in each binary (at namespace scope):
//   LUMIVO_FILE_VERSION(4, 3, 0, 0,  4, 3, 0, 0);
// The blob is kept by the linker even though nothing refers to it.
#define LUMIVO_FILE_VERSION(f1, f2, f3, f4, p1, p2, p3, p4)                                  \
    extern "C" __attribute__((used, visibility("hidden")))                                   \
    const ::desktop::FileVersionBlob lumivo_file_version_blob = {                              \
        {'L', 'u', 'm', 'i', 'v', 'o', '-', 'F', 'i', 'l', 'e', 'V', 'e', 'r', '1', '\0'},   \
        {f1, f2, f3, f4, p1, p2, p3, p4}}
