/*
 * Reads a binary's file and product version from its version section without loading it: only the
 * ELF header, the section header table, the section-name table and the blob are read.
 * parseFileVersion walks these through any ByteSource, and readFileVersion gives it one built on
 * pread over a regular file. Each size is checked against fixed bounds before anything is
 * allocated for it.
 */
#include "desktop/file_version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace desktop {

namespace {

// Must match the first 16 bytes the version macro writes; a section of the right name whose bytes
// differ ends the search with false.
constexpr char kMarker[16] = {'L', 'u', 'm', 'i', 'v', 'o', '-', 'F', 'i', 'l', 'e', 'V', 'e', 'r', '1', '\0'};
constexpr std::string_view kSection = ".lumivo_version";
// Bounds on what a section table may ask to be read: far above any binary of ours.
constexpr uint32_t kMaxSections = 4096;
constexpr uint64_t kMaxNames = 64 * 1024;

}  // namespace

bool parseFileVersion(const ByteSource& read, FileVersion& out) {
    Elf64_Ehdr header{};
    if (!read(0, sizeof header, &header)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shnum == 0 || header.e_shnum > kMaxSections || header.e_shstrndx >= header.e_shnum)
        return false;
    // The checks above cap this at 4096 entries of exactly sizeof(Elf64_Shdr) bytes, so a corrupt
    // header cannot ask for a huge table.
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!read(header.e_shoff, sections.size() * sizeof(Elf64_Shdr), sections.data())) return false;
    const Elf64_Shdr& namesHeader = sections[header.e_shstrndx];
    if (namesHeader.sh_size == 0 || namesHeader.sh_size > kMaxNames) return false;
    std::vector<char> names(namesHeader.sh_size);
    if (!read(namesHeader.sh_offset, names.size(), names.data())) return false;
    for (const Elf64_Shdr& s : sections) {
        // SHT_NOBITS sections take no bytes in the file, so their offset would point at unrelated
        // data.
        if (s.sh_name >= names.size() || s.sh_size < sizeof(FileVersionBlob) || s.sh_type == SHT_NOBITS) continue;
        // strnlen stops at the end of the name table, so a last name with no terminator cannot be
        // read past it.
        const std::string_view name(names.data() + s.sh_name, strnlen(names.data() + s.sh_name, names.size() - s.sh_name));
        if (name != kSection) continue;
        unsigned char bytes[sizeof(FileVersionBlob)];
        if (!read(s.sh_offset, sizeof bytes, bytes) || std::memcmp(bytes, kMarker, sizeof kMarker) != 0) return false;
        const unsigned char* numbers = bytes + sizeof kMarker;
        FileVersion v;
        for (int i = 0; i < 4; ++i) {
            // Each number is two bytes, low byte first: bytes 0x03, 0x04 give 3 + 4 × 256 = 1027;
            // file numbers come first, then product numbers.
            v.file[i] = static_cast<uint16_t>(numbers[2 * i] | (numbers[2 * i + 1] << 8));
            v.product[i] = static_cast<uint16_t>(numbers[8 + 2 * i] | (numbers[8 + 2 * i + 1] << 8));
        }
        out = v;
        return true;
    }
    return false;
}

bool readFileVersion(const std::string& path, FileVersion& out) {
    // Only a regular file: opening a FIFO or a device could block or never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st{};
    bool found = false;
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; only a regular file is then read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const uint64_t length = uint64_t(st.st_size);
        found = parseFileVersion(
            [fd, length](uint64_t offset, size_t size, void* destination) {
                // Written as a subtraction so offset plus size cannot overflow: with length 100
                // and offset 90, any size above 10 fails.
                if (offset > length || size > length - offset) return false;
                auto* p = static_cast<char*>(destination);
                while (size > 0) {
                    const ssize_t n = ::pread(fd, p, size, off_t(offset));
                    if (n < 0 && errno == EINTR) continue;
                    // Zero means the file ended early, for example because it shrank after fstat.
                    if (n <= 0) return false;
                    p += n;
                    offset += uint64_t(n);
                    size -= size_t(n);
                }
                return true;
            },
            out);
    }
    ::close(fd);
    return found;
}

std::string versionText(const uint16_t v[4]) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

}  // namespace desktop
