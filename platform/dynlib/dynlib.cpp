#include "dynlib/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace dynlib {
namespace {

std::mutex gMutex;
std::string gFolderOverride;
std::map<std::string, void*> gLoaded;
std::string gLastError;

std::string folderLocked() {
    if (!gFolderOverride.empty()) return gFolderOverride;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

void* loadLocked(const std::string& fileName) {
    // Only a plain file name: nothing from outside may steer the search elsewhere.
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        gLastError = "invalid library name: " + fileName;
        return nullptr;
    }
    auto it = gLoaded.find(fileName);
    if (it != gLoaded.end()) return it->second;
    std::string path = folderLocked() + "/" + fileName;
    if (::access(path.c_str(), F_OK) != 0) {
        gLastError = "not found: " + path;
        return nullptr;
    }
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        gLastError = e ? e : "dlopen failed";
        return nullptr;
    }
    gLoaded[fileName] = h;
    return h;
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

bool existsInProgramFolder(const std::string& fileName) {
    std::lock_guard lock(gMutex);
    if (fileName.empty() || fileName.find('/') != std::string::npos) return false;
    return ::access((folderLocked() + "/" + fileName).c_str(), F_OK) == 0;
}

void* load(const std::string& fileName) {
    std::lock_guard lock(gMutex);
    return loadLocked(fileName);
}

void* symbol(void* library, const char* exportName) {
    if (!library || !exportName) return nullptr;
    std::lock_guard lock(gMutex);
    ::dlerror();
    void* p = ::dlsym(library, exportName);
    if (!p) gLastError = std::string("export not found: ") + exportName;
    return p;
}

void* resolve(const std::string& fileName, const char* exportName) {
    void* h = load(fileName);
    return h ? symbol(h, exportName) : nullptr;
}

std::string lastError() {
    std::lock_guard lock(gMutex);
    return gLastError;
}

}  // namespace dynlib
