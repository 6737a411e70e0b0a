#pragma once
// Root's power over mounts and owners for a test run by an ordinary user: the test runs again,
// alone, in a child of this program started by unshare(1) in a user and a mount namespace of
// its own, where the user is root. Its mounts are its own and vanish with it; with the user's
// subordinate ids (/etc/subuid and /etc/subgid, newuidmap from the package uidmap) other users
// exist there to own files and to run children. This process then passes, fails or skips as
// the child did. Run by root, the test simply runs on.
//
//     TEST(Suite, Name) {
//         if (!rootns::runHere(rootns::Needs::Owners, "files of other users")) return;
//         ...
//
// Call it first in the test: what the test did before runs twice. A test that starts itself
// again in a child (child_run.h, which marks the child with LUMIVO_CHILD_CALL) runs on there:
// its parent has the privilege, the child is whoever the test made it.
#include "required_means.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace rootns {

enum class Needs {
    Mounts,  // a mount namespace of its own, root in it (tmpfs, bind mounts)
    Owners,  // that, and other users' ids to give files to and to run as
};

namespace detail {

// The environment for the test alone: none of what tells gtest to run a share of the tests,
// to repeat or shuffle them, or to write this run's reports; no home (it gets its own).
inline std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("GTEST_", 0) == 0 || entry.rfind("XML_OUTPUT_FILE=", 0) == 0 ||
            entry.rfind("TEST_PREMATURE_EXIT_FILE=", 0) == 0 || entry.rfind("TEST_WARNINGS_OUTPUT_FILE=", 0) == 0 ||
            entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    return env;
}

// A home and XDG folders of the test's own, as every test has (tests/support/own_home): the
// journal of its saves and its trash hold nothing of this process's other tests. Returns the
// folder that holds them (empty: none made) and adds their names to env.
inline std::string freshHome(std::vector<std::string>& env) {
    const char* temp = std::getenv("TMPDIR");
    std::string top = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/lumivo-namespace-XXXXXX";
    if (!::mkdtemp(top.data())) return {};
    for (const auto& [name, sub] : {std::pair{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                    {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}}) {
        const std::string folder = top + "/" + sub;
        if (::mkdir(folder.c_str(), 0700) != 0) return {};
        env.push_back(std::string(name) + "=" + folder);
    }
    return top;
}

struct Run {
    int status = -1;  // as waitpid gives it; -1: not started
    std::string output;
};

// Runs argv with this environment and the extra entries; its standard output is read here,
// its standard error stays ours (or goes nowhere, quiet).
inline Run run(const std::vector<std::string>& argv, bool quiet, const std::vector<std::string>& extra = {}) {
    Run result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (quiet) ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = childEnvironment();
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0) result.output.append(buffer, size_t(n));
            else if (errno != EINTR) break;
        }
        while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(out[0]);
    return result;
}

inline std::vector<std::string> unshareArguments(Needs needs) {
    std::vector<std::string> argv = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount"};
    if (needs == Needs::Owners) argv.push_back("--map-auto");
    return argv;
}

// Whether this system gives an ordinary user such a namespace: tried once per kind.
inline bool available(Needs needs) {
    static std::map<Needs, bool> known;
    const auto it = known.find(needs);
    if (it != known.end()) return it->second;
    std::vector<std::string> argv = unshareArguments(needs);
    argv.insert(argv.end(), {"--", "/bin/true"});
    const Run tried = run(argv, true);
    return known[needs] = tried.status == 0;
}

// The text of gtest's skip message of the test in output ("<file>:<line>: Skipped\n<text>\n").
inline std::string skipReason(const std::string& output) {
    const std::string mark = ": Skipped\n";
    const size_t at = output.find(mark);
    if (at == std::string::npos) return {};
    const size_t from = at + mark.size();
    const size_t to = output.find("\n[  SKIPPED ]", from);
    return output.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace detail

// GTEST_SKIP for a helper that returns a value: the test still returns itself.
inline void skip(const std::string& reason) { GTEST_SKIP() << reason; }

// True where the test runs on in this process (as root); false once it ran in its namespace,
// its outcome reported here, or was skipped for want of one ("what" names what it needs).
inline bool runHere(Needs needs, const char* what) {
    if (::geteuid() == 0 || std::getenv("LUMIVO_CHILD_CALL")) return true;
    if (!detail::available(needs)) {
        const std::string how = needs == Needs::Owners
                                    ? "or a user namespace with the user's subordinate ids (package uidmap, "
                                      "entries in /etc/subuid and /etc/subgid)"
                                    : "or a user namespace with a mount namespace of its own (unshare --user --mount)";
        means::wantMeans("needs root, " + how + ": " + what);
        return false;
    }
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        ADD_FAILURE() << "no path of this program to start again";
        return false;
    }
    std::vector<std::string> home;
    const std::string top = detail::freshHome(home);
    if (top.empty()) {
        ADD_FAILURE() << "no home for the test in its user namespace";
        return false;
    }
    // The home goes inside the namespace, where its root may remove what the test's other
    // users left there.
    std::vector<std::string> argv = detail::unshareArguments(needs);
    argv.insert(argv.end(), {"--", "/bin/sh", "-c", "top=$1; shift; \"$@\"; s=$?; rm -rf \"$top\"; exit $s", "sh", top,
                             std::string(self, size_t(length)), "--gtest_filter=" + name});
    const detail::Run child = detail::run(argv, false, home);
    std::cout << "--- " << name << " as root in a user namespace of its own:\n" << child.output << "--- end of the child\n";
    if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0) {
        ADD_FAILURE() << "the test failed in its user namespace (its output above)";
    } else if (child.output.find("[  SKIPPED ] " + name) != std::string::npos) {
        skip("in its user namespace: " + detail::skipReason(child.output));
    } else if (child.output.find("[       OK ] " + name) == std::string::npos) {
        ADD_FAILURE() << "the test did not run in its user namespace (its output above)";
    }
    return false;
}

}  // namespace rootns
