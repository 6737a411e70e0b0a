// CFtp against a real FTP server (pyftpdlib on 127.0.0.1), and connect mode 0 through the
// exports with the simulated instrument as the SCPI peer.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "ftp_channel.h"
#include "oleaut/bstr.h"
#include "ombrix.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, which openSessions takes as "not written
// yet".
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file, in binary so that CR and LF bytes stay as given.
void writeAll(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

// Copies the BSTR's text and frees it, so the caller keeps no string to free; pass only a BSTR the
// caller owns.
std::u16string take(BSTR b) {
    std::u16string s(oleaut::utf16View(b));
    oleaut::freeString(b);
    return s;
}

// Each test gets its own folder: "root" is what the FTP server serves and "local" holds the
// client's files, so the tests check transfers by reading both sides directly.
class FtpChannel : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and the test's name keep folders of parallel runs and of different tests apart.
        base_ = fs::temp_directory_path() / ("ombrix-ftp-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same pid and test left.
        fs::remove_all(base_);
        fs::create_directories(base_ / "root");
        fs::create_directories(base_ / "local");
        server_ = std::make_unique<ChildProcess>("link/tests/ftp_server.py",
                                                 std::vector<std::string>{(base_ / "root").string()});
        // A port of 0 means the server never came up.
        ASSERT_NE(server_->port(), 0);
        // Connect is given 5555 here and 0 elsewhere, yet reaches this server, so the FTP port
        // comes from this setting.
        ombrix::setFtpPort(server_->port());
    }
    void TearDown() override {
        // Set back to 21 before the server stops, so no later code is left pointing at a dead
        // port.
        ombrix::setFtpPort(21);
        server_.reset();
        fs::remove_all(base_);
    }

    void connect(CFtp& ftp) {
        // Preset to 7 so a Connect that never writes the status fails the check; an ASSERT here
        // leaves only this helper, not the test.
        ScpiStatus st = 7;
        ftp.Connect(&st, "127.0.0.1", 5555, 3000);
        ASSERT_EQ(st, 0);
        ASSERT_TRUE(ftp.IsConnected());
    }

    // Tries 50 times, 20 ms apart (about one second), while the server's "sessions" file is still
    // empty; -1 if it never gets written.
    int openSessions() {
        // The server notes its sessions as they come and go.
        for (int i = 0; i < 50; ++i) {
            std::string s = readAll(base_ / "sessions");
            if (!s.empty()) return std::stoi(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // The server notices a closed session in its own time: true once it counts `count`,
    // false if it still does not after half a minute.
    bool sessionsBecome(int count) {
        // Each openSessions call may itself wait up to a second, so the deadline is checked
        // between calls.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (openSessions() != count) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    fs::path base_;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace

TEST_F(FtpChannel, PutGetFindAndFolders) {
    CFtp ftp;
    connect(ftp);
    ScpiStatus st = 7;
    int16_t no = 0, dir = 7, last = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double used = -1, free = -1;

    // On an empty root, no is 1, used and free are 0, and the first GetNextFile gives null with
    // status 1.
    ftp.StartFind(&st, &no, &used, &free);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(no, 1);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(ftp.GetNextFile(&st, &dir, &last, &y, &mo, &d, &h, &mi, &s), nullptr);
    EXPECT_EQ(st, 1);

    // Bytes 0 through 255 recur throughout, zero bytes included, so a transfer that stops at a
    // zero byte or drops bytes shows as a mismatch.
    std::string data(70000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + (i >> 8));
    data += "\r\n\n\r";  // image type: line ends travel unchanged
    writeAll(base_ / "local" / "up.bin", data);
    ftp.PutFile(&st, (base_ / "local" / "up.bin").c_str(), "Table.KFCTAB", 3000);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(readAll(base_ / "root" / "Table.KFCTAB"), data);
    ftp.GetFile(&st, "Table.KFCTAB", (base_ / "local" / "down.bin").c_str(), 3000);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(readAll(base_ / "local" / "down.bin"), data);

    // FindFile gives 1 when found, with dir 0 for a file and 1 for a folder; not found is 0 with
    // status 0.
    EXPECT_EQ(ftp.FindFile(&st, "Table.KFCTAB", &dir), 1);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(dir, 0);
    EXPECT_EQ(ftp.FindFile(&st, "table.kfctab", &dir), 0);  // letter case counts here
    EXPECT_EQ(st, 0);

    ftp.CreateDirectory(&st, "Sub");
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(fs::is_directory(base_ / "root" / "Sub"));
    EXPECT_EQ(ftp.FindFile(&st, "Sub", &dir), 1);
    EXPECT_EQ(dir, 1);
    // A folder that already exists cannot be made again: status 1.
    ftp.CreateDirectory(&st, "Sub");
    EXPECT_EQ(st, 1);

    // With entries present, no is 0.
    ftp.StartFind(&st, &no, &used, &free);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(no, 0);
    std::vector<std::u16string> names;
    // Stops on a failed entry or on the one flagged last; the order is the server's, hence the
    // sort below.
    for (;;) {
        BSTR n = ftp.GetNextFile(&st, &dir, &last, &y, &mo, &d, &h, &mi, &s);
        if (st != 0) break;
        names.push_back(take(n));
        EXPECT_GE(y, 2020);
        if (last) break;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Sub", u"Table.KFCTAB"}));
    EXPECT_EQ(last, 1);
    // Past the last entry GetNextFile gives null with status 1, as on an empty listing.
    EXPECT_EQ(ftp.GetNextFile(&st, &dir, &last, &y, &mo, &d, &h, &mi, &s), nullptr);
    EXPECT_EQ(st, 1);

    ftp.SetCurrentDirectory(&st, "Sub");
    EXPECT_EQ(st, 0);
    EXPECT_EQ(take(ftp.GetCurrentDirectory(&st)), u"/Sub");
    // An absolute source and a relative target move the file from the root into the current folder
    // Sub.
    ftp.Rename(&st, "/Table.KFCTAB", "Moved.KFCTAB");
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(fs::exists(base_ / "root" / "Sub" / "Moved.KFCTAB"));
    // The failed change leaves Sub current: the relative RemoveFile below only finds Moved.KFCTAB
    // there.
    ftp.SetCurrentDirectory(&st, "Nowhere");
    EXPECT_EQ(st, 1);
    ftp.RemoveFile(&st, "Moved.KFCTAB");
    EXPECT_EQ(st, 0);
    ftp.SetCurrentDirectory(&st, "..");
    EXPECT_EQ(st, 0);
    ftp.RemoveDirectory(&st, "Sub");
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(fs::exists(base_ / "root" / "Sub"));

    // Names that would add a command are refused.
    ftp.CreateDirectory(&st, "a\r\nDELE x");
    EXPECT_EQ(st, 1);
    // A missing remote file leaves no local file.
    ftp.GetFile(&st, "missing", (base_ / "local" / "none.bin").c_str(), 3000);
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(fs::exists(base_ / "local" / "none.bin"));
    // ... and keeps a file it would have replaced as it was.
    ftp.GetFile(&st, "missing", (base_ / "local" / "down.bin").c_str(), 3000);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(readAll(base_ / "local" / "down.bin"), data);
    // Only the two files the test made remain, so the failed downloads left no file of their own.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(base_ / "local")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"down.bin", "up.bin"}));
}

TEST_F(FtpChannel, RepeatedConnectClosesTheEarlierSession) {
    CFtp ftp;
    connect(ftp);
    EXPECT_EQ(openSessions(), 1);
    // Connecting the same object again must end the first session; the server notices in its own
    // time, hence sessionsBecome.
    connect(ftp);
    EXPECT_TRUE(sessionsBecome(1));
    ftp.Close();
    EXPECT_TRUE(sessionsBecome(0));
}

TEST_F(FtpChannel, ListingErrorIsAFailureNotNotFound) {
    CFtp ftp;
    connect(ftp);
    // With the server gone, FindFile's 0 comes with status 1, telling a failure apart from a name
    // not found.
    server_->stop();
    ScpiStatus st = 7;
    int16_t dir = 7;
    EXPECT_EQ(ftp.FindFile(&st, "x", &dir), 0);
    EXPECT_EQ(st, 1);
    int16_t no = 0;
    double used = -1, free = -1;
    ftp.StartFind(&st, &no, &used, &free);
    EXPECT_EQ(st, 1);
    // A failed StartFind also sets no to 1.
    EXPECT_EQ(no, 1);
    ScpiStatus cst = 0;
    // Once the server is stopped, Connect fails and IsConnected is false, both for an address and
    // for a host name.
    ftp.Connect(&cst, "127.0.0.1", 0, 1000);
    EXPECT_EQ(cst, 1);
    EXPECT_FALSE(ftp.IsConnected());
    ftp.Connect(&cst, "localhost", 0, 1000);
    EXPECT_EQ(cst, 1);
}

TEST_F(FtpChannel, FailedFtpConnectionInModeZeroKeepsTheScpiLink) {
    ChildProcess sim("tests/instrument/instrument_sim.py", {"--port", "0"});
    server_->stop();
    int16_t st = 7;
    // Mode 0 with the FTP server stopped: scpiConnect still gives the instrument's identity, with
    // status 1.
    BSTR idn = scpiConnect(&st, 0, "127.0.0.1", int16_t(sim.port()), 1000);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(take(idn), u"Tarvenix,Quarn,100123/004,2.10");
    EXPECT_EQ(scpiGetConnected(), 1);
    // The SCPI link stays connected: a second attempt is refused until scpiDisconnect.
    EXPECT_EQ(scpiConnect(&st, 1, "127.0.0.1", int16_t(sim.port()), 1000), nullptr);
    EXPECT_EQ(st, 1);
    scpiDisconnect();
    // After scpiDisconnect, mode 1 connects with status 0, and scpiGetConnected gives 0 where
    // after the failed FTP part it gave 1.
    EXPECT_NE(idn = scpiConnect(&st, 1, "127.0.0.1", int16_t(sim.port()), 1000), nullptr);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(scpiGetConnected(), 0);
    oleaut::freeString(idn);
    scpiDisconnect();
}

TEST_F(FtpChannel, ConnectModeZeroUsesTheFtpChannelForFiles) {
    const std::string log = (base_ / "sim.log").string();
    ChildProcess sim("tests/instrument/instrument_sim.py", {"--port", "0", "--log", log});
    ASSERT_NE(sim.port(), 0);
    int16_t st = 7;
    // With both peers up, mode 0 gives status 0 and scpiGetConnected gives 0.
    BSTR idn = scpiConnect(&st, 0, "127.0.0.1", int16_t(sim.port()), 3000);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(take(idn), u"Tarvenix,Quarn,100123/004,2.10");
    EXPECT_EQ(scpiGetConnected(), 0);
    writeAll(base_ / "local" / "a.bin", "abc");
    std::string local = (base_ / "local" / "a.bin").string();
    const char* localText = local.c_str();
    const char* remote = "a.bin";
    // scpiPutFile takes the addresses of the two path pointers; the file must arrive in the FTP
    // server's root.
    scpiPutFile(&st, &localText, &remote, 3000);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(readAll(base_ / "root" / "a.bin"), "abc");
    EXPECT_EQ(scpiCheckConnection(), 0);
    scpiDisconnect();
    EXPECT_EQ(scpiGetConnected(), 1);
    // The simulator's log holds the same query twice and no other command, so the file did not
    // travel over the SCPI link.
    EXPECT_EQ(readAll(log), "*IDN?;*WAI;:SYST:ERR:CODE?\n*IDN?;*WAI;:SYST:ERR:CODE?\n");
}

namespace {

// What a child process did with one call: its status, and by how much its peak resident size
// rose over its size at the start. ended is false when it was still busy after limitSeconds.
struct ChildOutcome {
    // Stays false when fork or pipe fails, when the child writes nothing, or when its answer does
    // not parse.
    bool ended = false;
    int status = -1;
    // Peak resident size after the call minus resident size before, in KiB as /proc/self/status
    // gives them.
    long grownKiB = 0;
};

// The number after the field's name on the first line of /proc/self/status that starts with it, or
// 0 when there is none.
long statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name));
    return 0;
}

// The body runs in a forked child so that its memory and a hang of its own cannot touch the test;
// the child sends "status grownKiB" through the pipe, and the parent waits at most limitSeconds
// for it.
ChildOutcome runInChild(const std::function<int()>& body, int limitSeconds) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Writing 5 to clear_refs restarts the peak resident size (VmHWM) from the current size,
        // so VmHWM minus VmRSS measures the body alone.
        std::ofstream("/proc/self/clear_refs") << "5";  // peak resident size starts again here
        const long before = statusField("VmRSS:");
        const int status = body();
        const std::string answer = std::to_string(status) + " " + std::to_string(statusField("VmHWM:") - before);
        (void)!::write(fds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildOutcome out;
    pollfd p{fds[0], POLLIN, 0};
    // A child that exits without writing wakes poll with a hang-up, but its read of zero bytes
    // leaves ended false.
    if (pid > 0 && ::poll(&p, 1, limitSeconds * 1000) > 0) {
        char buf[64] = {};
        if (::read(fds[0], buf, sizeof buf - 1) > 0 && std::sscanf(buf, "%d %ld", &out.status, &out.grownKiB) == 2)
            out.ended = true;
    }
    ::close(fds[0]);
    // The child is killed whether or not it answered, so a stuck call ends here, and waitpid reaps
    // it.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return out;
}

}  // namespace

TEST_F(FtpChannel, HostileServersEndWithStatus1AndBoundedMemory) {
    struct Case {
        const char* mode;
        bool listing;  // else a download
    };
    // Each mode restarts the server with that mode as its second argument; listing cases run
    // StartFind, the others GetFile.
    for (const Case& c : {Case{"endless-list", true}, Case{"endless-file", false}, Case{"stalled-file", false}}) {
        SCOPED_TRACE(c.mode);
        // Replacing server_ destroys the earlier server before this one starts.
        server_ = std::make_unique<ChildProcess>("link/tests/ftp_server.py",
                                                 std::vector<std::string>{(base_ / "root").string(), c.mode});
        ASSERT_NE(server_->port(), 0);
        ombrix::setFtpPort(server_->port());
        writeAll(base_ / "root" / "T.KFCTAB", "x");
        const fs::path local = base_ / "local" / "T.KFCTAB";
        const auto start = std::chrono::steady_clock::now();
        ChildOutcome out = runInChild(
            [&] {
                CFtp ftp;
                ScpiStatus st = 7;
                ftp.Connect(&st, "127.0.0.1", 0, 3000);
                // A failed Connect returns 101 or more, so it cannot pass for the status 1 the
                // hostile modes must give.
                if (st != 0) return 100 + st;
                if (c.listing) {
                    int16_t no = 0;
                    double used = 0, free = 0;
                    ftp.StartFind(&st, &no, &used, &free);
                } else {
                    ftp.GetFile(&st, "T.KFCTAB", local.c_str(), 3000);
                }
                return int(st);
            },
            150);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(out.ended) << "still busy after two and a half minutes";
        EXPECT_EQ(out.status, 1);
        // 64 * 1024 KiB is 64 MiB of growth at most.
        EXPECT_LT(out.grownKiB, 64 * 1024) << "resident size grew by " << out.grownKiB << " KiB";
        // The failed download must leave neither the target nor any other file in "local".
        EXPECT_FALSE(fs::exists(local));
        std::vector<std::string> left;
        for (auto& e : fs::directory_iterator(base_ / "local")) left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty());
        std::printf("%s: status %d after %.1f s, resident size +%ld KiB\n", c.mode, out.status, seconds, out.grownKiB);
    }
}

TEST_F(FtpChannel, ListingKeepsAsManyEntriesAsACatalog) {
    // 2100 files and 3 folders are served, and the test expects 2000 files and all 3 folders back.
    for (int i = 0; i < 2100; ++i) writeAll(base_ / "root" / ("f" + std::to_string(i)), "");
    for (int i = 0; i < 3; ++i) fs::create_directory(base_ / "root" / ("d" + std::to_string(i)));
    CFtp ftp;
    connect(ftp);
    ScpiStatus st = 7;
    int16_t no = 1, dir = 0, last = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    double used = 0, free = 0;
    ftp.StartFind(&st, &no, &used, &free);
    ASSERT_EQ(st, 0);
    int files = 0, folders = 0;
    // Each name is freed at once; only dir and last matter here.
    while (BSTR name = ftp.GetNextFile(&st, &dir, &last, &y, &mo, &d, &h, &mi, &s)) {
        oleaut::freeString(name);
        // dir picks which counter is raised: folders when it is nonzero, files otherwise.
        ++(dir ? folders : files);
        if (last) break;
    }
    EXPECT_EQ(files, 2000);
    EXPECT_EQ(folders, 3);
}
