#include "dynlib/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>

namespace dynlib {
namespace {

std::mutex gMutex;
std::string gFolderOverride;
// A loaded library and the exports found in it so far: each is looked up in the library
// once. Libraries stay loaded for the process, so an address found stays good.
struct Loaded {
    void* handle = nullptr;
    std::string path;
    std::unordered_map<std::string, void*> exports;
};
std::map<std::string, Loaded> gLoaded;

std::string folderLocked() {
    if (!gFolderOverride.empty()) return gFolderOverride;
    // The running executable stays where it was started from: its folder is read once.
    static const std::string exeFolder = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string(".") : exe.parent_path().string();
    }();
    return exeFolder;
}

Loaded* loadLocked(const std::string& fileName) {
    // Only a plain file name: nothing from outside may steer the search elsewhere.
    if (fileName.empty() || fileName.find('/') != std::string::npos) return nullptr;
    auto it = gLoaded.find(fileName);
    if (it != gLoaded.end()) return &it->second;
    std::string path = folderLocked() + "/" + fileName;
    if (::access(path.c_str(), F_OK) != 0) return nullptr;
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    Loaded& loaded = gLoaded[fileName];
    loaded.handle = h;
    loaded.path = path;
    return &loaded;
}

}  // namespace

std::string programFolder() {
    std::lock_guard lock(gMutex);
    return folderLocked();
}

void setProgramFolder(const std::string& folder) {
    std::lock_guard lock(gMutex);
    gFolderOverride = folder;
}

bool boundFrom(const std::string& path) {
    std::lock_guard lock(gMutex);
    for (const auto& [name, loaded] : gLoaded)
        if (loaded.path == path) return true;
    return false;
}

void* load(const std::string& fileName) {
    std::lock_guard lock(gMutex);
    const Loaded* loaded = loadLocked(fileName);
    return loaded ? loaded->handle : nullptr;
}

void* resolve(const std::string& fileName, const char* exportName) {
    if (!exportName) return nullptr;
    std::lock_guard lock(gMutex);
    Loaded* loaded = loadLocked(fileName);
    if (!loaded) return nullptr;
    const auto found = loaded->exports.find(exportName);
    if (found != loaded->exports.end()) return found->second;
    void* p = ::dlsym(loaded->handle, exportName);
    if (p) loaded->exports.emplace(exportName, p);
    return p;
}

}  // namespace dynlib
