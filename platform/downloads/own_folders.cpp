#include "downloads/own_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace downloads {

uid_t ownerOfNearest(std::string path) {
    for (struct stat st{};; path.erase(path.rfind('/') == 0 ? 1 : path.rfind('/'))) {
        if (::stat(path.c_str(), &st) == 0) return st.st_uid;
        if (errno != ENOENT && errno != ENOTDIR) return uid_t(-1);
        if (path == "/" || path.find('/') == std::string::npos) return uid_t(-1);
    }
}

std::string ownBaseFolder(const char* variable, const std::string& belowHome) {
    std::string named;
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        named = value;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        named = std::string(home) + belowHome;
    }
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    // Asked once per environment and user: callers ask for every file they keep.
    static std::mutex lock;
    static std::tuple<std::string, std::string, uid_t> asked;
    static std::string answer;
    const std::lock_guard hold(lock);
    const auto question = std::make_tuple(std::string(variable) + '\n' + belowHome, named, ::geteuid());
    if (question == asked && !answer.empty()) return answer;
    asked = question;
    if (named.empty() || ownerOfNearest(named) != ::geteuid()) {
        const passwd* entry = ::getpwuid(::geteuid());
        named = entry && entry->pw_dir && entry->pw_dir[0] == '/' ? std::string(entry->pw_dir) + belowHome : "";
    }
    answer = named;
    return answer;
}

int makeOwnLevels(const std::string& path, std::string* failed) {
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string level = path.substr(0, slash);
        int error = 0;
        if (struct stat st{}; ::stat(level.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) error = ENOTDIR;
        } else if (errno != ENOENT) {
            error = errno;
        } else if (ownerOfNearest(level) != ::geteuid()) {
            error = EACCES;
        } else if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
        }
        if (error != 0) {
            if (failed) *failed = level;
            return error;
        }
    }
    return 0;
}

}  // namespace downloads
