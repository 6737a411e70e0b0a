#pragma once
// Runs a piece of work in a forked child and watches it from here: how far its resident
// size rose above where the work began, and whether it finished in time. A child that
// passes the memory or time bound is killed at once, so a reader that grows without end
// costs the machine no more than the bound.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

struct MeasuredRun {
    bool finished = false;  // ended by itself within the bounds
    double peakMiB = 0;     // peak resident size over the size when the work began
    double seconds = 0;
    std::string report;     // what the work returned
};

namespace measured_detail {

inline long statusKiB(const std::string& file, const char* field) {
    std::ifstream in(file);
    std::string line;
    const size_t n = std::char_traits<char>::length(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}

inline void writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

}  // namespace measured_detail

inline MeasuredRun runMeasured(const std::function<std::string()>& work, double limitMiB, double limitSeconds) {
    using namespace measured_detail;
    MeasuredRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        ::close(fds[0]);
        // The peak starts over here: what the parent held before the fork does not count.
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        writeAll(fds[1], std::to_string(statusKiB("/proc/self/status", "VmRSS:")) + "\n");
        const std::string report = work();
        writeAll(fds[1], report);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto start = std::chrono::steady_clock::now();
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    long peakKiB = 0;
    bool killed = false;
    int waitStatus = 0;
    struct rusage usage {};
    std::string out;
    auto drain = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    };
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    for (;;) {
        drain();
        const pid_t done = ::wait4(pid, &waitStatus, WNOHANG, &usage);
        if (done == pid) break;
        peakKiB = std::max(peakKiB, statusKiB(status, "VmHWM:"));
        const long baseKiB = out.find('\n') == std::string::npos ? peakKiB : std::atol(out.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!killed && (double(peakKiB - baseKiB) / 1024.0 > limitMiB || seconds > limitSeconds)) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain();
    ::close(fds[0]);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peakKiB = std::max(peakKiB, long(usage.ru_maxrss));
    const size_t eol = out.find('\n');
    const long baseKiB = eol == std::string::npos ? 0 : std::atol(out.c_str());
    run.peakMiB = double(peakKiB - baseKiB) / 1024.0;
    run.report = eol == std::string::npos ? std::string() : out.substr(eol + 1);
    run.finished = !killed && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
    return run;
}
