#include "desktop/file_version.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace desktop {

namespace {

// The marker is built at run time so that the reader's own binary holds it only in its blob.
std::string marker() {
    static const char shifted[] = "Mvnjwp.GjmfWfs2";
    std::string m;
    for (const char* p = shifted; *p; ++p) m.push_back(static_cast<char>(*p - 1));
    m.push_back('\0');
    return m;
}

}  // namespace

bool readFileVersion(const std::string& path, FileVersion& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string m = marker();
    auto it = std::search(data.begin(), data.end(), m.begin(), m.end());
    if (it == data.end() || static_cast<size_t>(data.end() - it) < sizeof(FileVersionBlob)) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&*it) + m.size();
    FileVersion v;
    for (int i = 0; i < 4; ++i) {
        v.file[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        v.product[i] = static_cast<uint16_t>(bytes[8 + 2 * i] | (bytes[8 + 2 * i + 1] << 8));
    }
    out = v;
    return true;
}

std::string versionText(const uint16_t v[4]) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

}  // namespace desktop
