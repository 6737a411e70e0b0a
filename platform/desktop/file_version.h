#pragma once
// Version information of our binaries. Each binary carries its file and product version
// (four 16-bit numbers each) in a small blob in a section of its own, found again through
// the file's section table, so that a version is read from a file without loading it and
// without reading more of it than the table and the blob.
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Reads the blob of the file; false when the file is missing, is no 64-bit little-endian
// ELF file or carries none.
bool readFileVersion(const std::string& path, FileVersion& out);
// The same over any source of the file's bytes: read(offset, size, destination) is true
// when all size bytes at offset were read.
using ByteSource = std::function<bool(uint64_t offset, size_t size, void* destination)>;
bool parseFileVersion(const ByteSource& read, FileVersion& out);
// "a.b.c.d" of four unsigned numbers, no leading zeros.
std::string versionText(const uint16_t v[4]);

}  // namespace desktop

// Place once in each binary (at namespace scope):
//   LUMIVO_FILE_VERSION(4, 3, 0, 0,  4, 3, 0, 0);
// The blob is kept by the linker even though nothing refers to it.
#define LUMIVO_FILE_VERSION(f1, f2, f3, f4, p1, p2, p3, p4)                                  \
    extern "C" __attribute__((used, visibility("hidden"), section(".lumivo_version")))        \
    const ::desktop::FileVersionBlob lumivo_file_version_blob = {                              \
        {'L', 'u', 'm', 'i', 'v', 'o', '-', 'F', 'i', 'l', 'e', 'V', 'e', 'r', '1', '\0'},   \
        {f1, f2, f3, f4, p1, p2, p3, p4}}
