// Runs the tests of keys through a real X server: a private Xvfb, started before the first
// test and ended after the last, with the program's windows on it through Qt's xcb platform.
// Its keyboard repeats a held key quickly, so that a test sees repeats within a fraction of a
// second. Listing the tests starts no server.
#include <QApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int gArgc = 0;
char** gArgv = nullptr;

class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        // The server writes its display number to descriptor 3 once it takes clients.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* args[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
                              "1280x1024x24", "-ardelay", "200", "-arinterval", "25", nullptr};
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) server_ = 0;
        ASSERT_EQ(spawned, 0) << "Xvfb (package xvfb) could not be started";
        std::string display;
        const QDeadlineTimer deadline(30000);
        while (display.find('\n') == std::string::npos && !deadline.hasExpired()) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0) break;
            char buf[32];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            display.append(buf, size_t(n));
        }
        ::close(fds[0]);
        ASSERT_NE(display.find('\n'), std::string::npos) << "Xvfb named no display";
        display.resize(display.find('\n'));
        qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The platform's runtime folder is the tests' own, not one shared in /tmp.
        char runtime[] = "/tmp/lumivo-x11-XXXXXX";
        ASSERT_NE(::mkdtemp(runtime), nullptr);
        runtime_ = runtime;
        qputenv("XDG_RUNTIME_DIR", runtime);
        app_ = std::make_unique<QApplication>(gArgc, gArgv);
    }
    void TearDown() override {
        app_.reset();
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            int status = 0;
            ::waitpid(server_, &status, 0);
        }
    }

private:
    pid_t server_ = 0;
    std::string runtime_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gArgc = argc;
    gArgv = argv;
    ::testing::AddGlobalTestEnvironment(new XServer);
    return RUN_ALL_TESTS();
}
