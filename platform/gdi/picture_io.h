#pragma once
// What every picture reader and writer shares: the bound on a picture's size, reading only
// regular files, and the one rule by which a picture file is written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

// No reader allocates for a picture of more pixels than this (256 MB at 32 bits a pixel); it
// is checked against the header before anything is allocated for the picture.
inline constexpr int64_t kPictureMaxPixels = int64_t(1) << 26;

inline bool withinPictureBudget(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kPictureMaxPixels / height;
}

// Header fields are little-endian whatever the host's byte order.
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) { return uint32_t(le16(p)) | uint32_t(le16(p + 2)) << 16; }

// A regular file open for reading. Anything else (a FIFO, a device, a folder) is refused
// before it is opened for good, so that neither the open nor a read waits or runs on.
class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    uint64_t size() const { return size_; }
    // Up to count bytes from offset; fewer at the end of the file. False on a read error.
    bool readAt(uint64_t offset, size_t count, std::vector<uint8_t>& out) const;
    // Exactly count bytes from offset into out; false on a read error or at the end of the file.
    bool readInto(uint64_t offset, uint8_t* out, size_t count) const;
    // The whole file; false when it holds more than maxBytes.
    bool readAll(uint64_t maxBytes, std::vector<uint8_t>& out) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// Writes a picture file the one way files are replaced (downloads::replaceWhole): the target
// is always either the old file or the whole new one, and keeps its owner, mode and link. On
// failure (a read-only file included) nothing changes and false is returned.
bool replaceFile(const std::string& path, const uint8_t* data, size_t size);

}  // namespace gdi
