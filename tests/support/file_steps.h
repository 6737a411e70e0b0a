#pragma once
// Test support: a hook before each step that changes a folder (a rename, an exchange of two
// names, an unlink, a link) or marks a file (an extended attribute set), called by the interposers of sync_order.h for every caller in the
// test program, shared libraries included. A test arms it to end its process at the n-th
// step, as a kill would, and learns from a file which step that was, or has a deed of its own
// done there (what another user would do at that moment).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>

namespace filesteps {

inline std::atomic<int> gKillAt{0};  // 0: not armed
inline std::atomic<int> gSteps{0};
inline std::string gReport, gCall;  // set before arming

// The process ends with SIGKILL just before its n-th step from now (of the call named, or of
// any call for ""), after writing the step to report (one line: the call and its names).
inline void killBeforeStep(int n, const std::string& report, const std::string& call = "") {
    gReport = report;
    gCall = call;
    gSteps = 0;
    gKillAt = n;
}

// A test's own deed just before every step and every sync of a file (call "fdatasync" or
// "fsync", from: the file's path), armed or not: what another process would do at that moment.
// A deed may also refuse the step as a file system without it would: its errno (0: the step
// goes on). Set while the test's writer runs; the steps of the deed itself do not call it again.
inline std::function<int(const char* call, const char* from, const char* to)> gDeed;

inline int deed(const char* call, const char* from, const char* to) {
    thread_local bool inDeed = false;
    if (!gDeed || inDeed) return 0;
    inDeed = true;
    const int refused = gDeed(call, from, to);
    inDeed = false;
    return refused;
}

// The errno the step is refused with, or 0.
inline int before(const char* call, const char* from, const char* to = "") {
    if (const int refused = deed(call, from, to)) return refused;
    const int at = gKillAt.load();
    if (at == 0 || (!gCall.empty() && gCall != call) || ++gSteps != at) return 0;
    const std::string line = std::string(call) + " " + from + " " + to + "\n";
    const int fd = ::open(gReport.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!::write(fd, line.data(), line.size());
        ::fsync(fd);
        ::close(fd);
    }
    ::raise(SIGKILL);
    return 0;
}

}  // namespace filesteps
