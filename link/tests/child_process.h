#pragma once
// A Python helper started by a test (the simulated instrument, an FTP server): the child
// prints its port alone on the first line of stdout; the destructor ends it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class ChildProcess {
public:
    // script is relative to the source folder.
    ChildProcess(const std::string& script, std::vector<std::string> args) {
        const char* py = std::getenv("LUMIVO_PYTHON");
        const char* src = std::getenv("LUMIVO_SOURCE_DIR");
        std::vector<std::string> argv{py ? py : OMBRIX_PYTHON, std::string(src ? src : OMBRIX_SOURCE_DIR) + "/" + script};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        // The sanitizer runtime of the test must not be preloaded into Python.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);

        // First line: the port. The limit only guards against a child that hangs: Python
        // loading its modules on a busy machine takes many seconds.
        std::string line;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
            char buf[64];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, size_t(n));
        }
        ::close(fds[0]);
        port_ = uint16_t(std::atoi(line.c_str()));
    }

    ~ChildProcess() { stop(); }

    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int st;
            ::waitpid(pid_, &st, 0);
        }
        pid_ = -1;
    }

    uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};
