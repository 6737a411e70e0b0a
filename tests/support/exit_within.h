// Waits a bounded time for a forked child: a test of a freeze asserts that the work ends,
// never how long it took.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// The child's exit code, -2 when it died of a signal, or -1 when it was still running after
// the limit (then it is killed).
inline int exitWithin(pid_t child, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int st = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(child, &st, WNOHANG) == child) return WIFEXITED(st) ? WEXITSTATUS(st) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &st, 0);
    return -1;
}
