// A download of another process, as its folder sees it: a child that makes a file of a
// download name (in the journal), reserves a length for it and writes some of it, then waits
// to be killed, or to finish by renaming the file over its target. No network and no threads: the
// child only makes system calls between the fork and its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "downloads/download_files.h"

// Files of the user whose names look like a download's left-over: only the journal tells a
// left-over, never a name.
inline const std::vector<std::string> kUserFilesNamedLikeLeftovers = {".download-backup", ".download-config",
                                                                      ".download-readme", ".download-abc123"};

class DownloadChild {
public:
    // folder ends in "/". The reservation is taken before anything is written, as a download
    // of a large file does.
    DownloadChild(const std::string& folder, uint64_t reserved, size_t written) {
        int told[2], orders[2];
        if (::pipe2(told, O_CLOEXEC) != 0 || ::pipe2(orders, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(told[0]);
            ::close(orders[1]);
            std::string path;
            const int fd = downloads::createDownloadFile(folder, path);
            if (fd < 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(reserved)) != 0) ::_exit(2);
            const std::vector<char> bytes(written, 'd');
            if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) ::_exit(3);
            path += '\n';
            if (::write(told[1], path.data(), path.size()) != ssize_t(path.size())) ::_exit(4);
            // Waits for its target (or for its end, when the test kills it).
            std::string target;
            char c;
            while (::read(orders[0], &c, 1) == 1 && c != '\n') target += c;
            path.pop_back();
            ::_exit(!target.empty() && ::close(fd) == 0 && ::rename(path.c_str(), target.c_str()) == 0 ? 0 : 5);
        }
        ::close(told[1]);
        ::close(orders[0]);
        orders_ = orders[1];
        char c;
        while (pid_ > 0 && ::read(told[0], &c, 1) == 1 && c != '\n') path_ += c;
        ::close(told[0]);
    }
    ~DownloadChild() {
        kill();
        if (orders_ >= 0) ::close(orders_);
    }
    DownloadChild(const DownloadChild&) = delete;
    DownloadChild& operator=(const DownloadChild&) = delete;

    // The file being written; empty when the child could not get so far.
    const std::string& path() const { return path_; }

    // Ends the child as a kill does, with no chance to clean up.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The child renames its file over target and ends; true when it did.
    bool finish(const std::string& target) {
        if (pid_ <= 0) return false;
        const std::string order = target + "\n";
        if (::write(orders_, order.data(), order.size()) != ssize_t(order.size())) return false;
        int st = 0;
        ::waitpid(pid_, &st, 0);
        pid_ = -1;
        return WIFEXITED(st) && WEXITSTATUS(st) == 0;
    }

private:
    pid_t pid_ = -1;
    int orders_ = -1;
    std::string path_;
};
