#pragma once
// Libraries of the program are bound by file name and export name when first used;
// a library counts only when its file lies in the program folder.
#include <string>

namespace dynlib {

// Folder of the running executable, without a trailing separator.
std::string programFolder();
// Overrides the program folder (tests place libraries elsewhere); empty restores it.
void setProgramFolder(const std::string& folder);
// Loads fileName from the program folder only; null when missing or not loadable.
void* load(const std::string& fileName);
// True when a library bound by name was loaded from exactly this path: loading the path
// again would only hand out that library once more.
bool boundFrom(const std::string& path);
// Loads (once, cached for the process) and resolves (once per export, kept with its
// library); null on either failure.
void* resolve(const std::string& fileName, const char* exportName);

template <class Fn>
Fn bind(const std::string& fileName, const char* exportName) {
    return reinterpret_cast<Fn>(resolve(fileName, exportName));
}

}  // namespace dynlib
