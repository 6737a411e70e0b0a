/*
 * Allocates and reads length-prefixed strings. allocRaw mallocs one block holding a 4-byte byte
 * count, the payload and two zero bytes, and returns a pointer just past the count. The other
 * functions step back kPrefix bytes from that pointer to read the count or to free the block.
 */
#include "oleaut/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace oleaut {
namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

BSTR allocRaw(const void* data, uint32_t byteLen) {
    // Prefix, payload and a two-byte terminator; refuse sizes that would wrap.
    if (byteLen > std::numeric_limits<uint32_t>::max() - kPrefix - 2) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + size_t(byteLen) + 2));
    if (!block) return nullptr;
    std::memcpy(block, &byteLen, kPrefix);
    if (data)
        std::memcpy(block + kPrefix, data, byteLen);
    else
        std::memset(block + kPrefix, 0, byteLen);
    block[kPrefix + byteLen] = 0;
    block[kPrefix + byteLen + 1] = 0;
    return reinterpret_cast<BSTR>(block + kPrefix);
}

}  // namespace

BSTR allocUtf16(const char16_t* s, uint32_t len) {
    // Doubling more units than this would wrap the 32-bit byte count.
    if (len > std::numeric_limits<uint32_t>::max() / 2) return nullptr;
    return allocRaw(s, len * 2);
}

BSTR allocUtf16(std::u16string_view s) {
    return allocUtf16(s.data(), static_cast<uint32_t>(s.size()));
}

BSTR allocBytes(std::string_view bytes) {
    return allocRaw(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void freeString(BSTR s) {
    if (s) std::free(reinterpret_cast<unsigned char*>(s) - kPrefix);
}

uint32_t byteLength(BSTR s) {
    if (!s) return 0;
    uint32_t n;
    std::memcpy(&n, reinterpret_cast<unsigned char*>(s) - kPrefix, kPrefix);
    return n;
}

// An odd byte count from allocBytes rounds down: 5 bytes give 2 units.
uint32_t length(BSTR s) { return byteLength(s) / 2; }

std::u16string_view utf16View(BSTR s) {
    return s ? std::u16string_view(s, length(s)) : std::u16string_view();
}

std::string_view byteView(BSTR s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s), byteLength(s)) : std::string_view();
}

}  // namespace oleaut
