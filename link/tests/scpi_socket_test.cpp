// CScpi at the socket level against a scripted peer: connect timing, resets, partial
// sends, line limits, and local files that cannot be written.
#include <dirent.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "file_bytes.h"
#include "peer.h"
#include "scpi_link.h"

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A connect that the test is not about has a long time-out: a busy machine may start the
// connect late, and one that succeeds ends at the first tenth of its time-out that finds it
// done. The time-out also bounds each later wait that names none.
void connect(CScpi& link, uint16_t port, int32_t timeoutMs = 10000) {
    ScpiStatus st = 7;
    link.Connect(&st, "127.0.0.1", int16_t(port), timeoutMs);
    ASSERT_EQ(st, 0);
}

class ScpiSocket : public ::testing::Test {
protected:
    void SetUp() override {
        // A reset peer must never raise SIGPIPE: keep its default action, which would end us.
        ::signal(SIGPIPE, SIG_DFL);
    }
};

// One side of a test tells the other that its step is done. A wait gives up after half a
// minute so that a broken side fails the test instead of holding it.
class Flag {
public:
    void set() {
        std::lock_guard lock(m_);
        set_ = true;
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(m_);
        EXPECT_TRUE(cv_.wait_for(lock, std::chrono::seconds(30), [this] { return set_; })) << "the other side never got there";
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
};

uint16_t closedPort() {
    Peer p({});
    return p.port();
}

}  // namespace

TEST_F(ScpiSocket, ConnectEndsAtTheSliceOfSuccessAndFailureLastsTheTimeOut) {
    Peer peer({[](int fd) { Peer::readLine(fd); }});
    CScpi link;
    auto t = Clock::now();
    connect(link, peer.port(), 1000);
    long ms = msSince(t);
    EXPECT_GE(ms, 95);
    EXPECT_LT(ms, 450);
    link.CloseLink();

    ScpiStatus st = 7;
    t = Clock::now();
    link.Connect(&st, "127.0.0.1", int16_t(closedPort()), 1000);
    EXPECT_EQ(st, 1);
    EXPECT_GE(msSince(t), 990);
    EXPECT_FALSE(link.IsConnected());
}

TEST_F(ScpiSocket, ResetPeerIsReconnectedOnceAndTheLineSentAgain) {
    std::promise<void> resetDone;
    std::string received;
    Peer peer({[&](int fd) {
                   Peer::readLine(fd);
                   Peer::reset(fd);
                   resetDone.set_value();
               },
               [&](int fd) { received = Peer::readLine(fd); }});
    CScpi link;
    connect(link, peer.port());
    ScpiStatus first = 7;
    link.SendLine(first, "first");
    resetDone.get_future().wait();
    ScpiStatus st = 7;
    link.SendLine(st, "*CLS");
    peer.join();
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(received, "*CLS\n");
}

TEST_F(ScpiSocket, ResetPeerThatIsGoneLeavesTheLinkNotConnected) {
    std::promise<void> resetDone;
    Peer peer({[&](int fd) {
        Peer::readLine(fd);
        Peer::reset(fd);
        resetDone.set_value();
    }});
    CScpi link;
    connect(link, peer.port(), 500);
    ScpiStatus first = 7;
    link.SendLine(first, "first");
    resetDone.get_future().wait();
    peer.join();
    peer.closeListener();
    ScpiStatus st = 7;
    link.SendLine(st, "*CLS");
    EXPECT_EQ(st, 1);
    EXPECT_FALSE(link.IsConnected());
    auto t = Clock::now();
    link.SendLine(st, "*CLS");
    EXPECT_EQ(st, 1);
    EXPECT_LT(msSince(t), 100);
}

TEST_F(ScpiSocket, LongCommandIsSentWhole) {
    const std::string command(8 * 1024 * 1024, 'A');
    std::atomic<size_t> got{0};
    Peer peer({[&](int fd) {
        char buf[65536];
        pollfd p{fd, POLLIN, 0};
        // A hang guard only: the client's connect ends at its next tenth of the time-out
        // (two seconds here) and a busy machine adds to that before the first byte.
        while (got < command.size() + 1 && ::poll(&p, 1, 30000) > 0) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got += size_t(n);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }});
    CScpi link;
    // The time-out bounds each stall of the send: room for a peer that a busy machine holds up.
    connect(link, peer.port(), 20000);
    ScpiStatus st = 7;
    link.SendLine(st, command);
    peer.join();
    EXPECT_EQ(st, 0);
    EXPECT_EQ(got.load(), command.size() + 1);
}

TEST_F(ScpiSocket, LineLengthLimits) {
    const std::string s1022(1022, 'x'), s1023(1023, 'y'), s1024(1024, 'z');
    Peer peer({[&](int fd) {
        Peer::send(fd, s1023 + "\n" + s1024 + "\r\n" + s1023 + "\n" + s1022 + "\n" + "\n" + "a;b;7\n" + "c\rd;e\r\n");
        Peer::readLine(fd);
    }});
    CScpi link;
    connect(link, peer.port());
    ScpiStatus st = 7;
    EXPECT_EQ(link.ReceiveLine(st, 2000, false), s1023);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(link.ReceiveLine(st, 2000, false), s1024);  // cut at 1024 bytes
    EXPECT_EQ(st, 0);
    EXPECT_EQ(link.ReceiveLine(st, 2000, false), "");      // the rest of that line
    EXPECT_FALSE(link.ReceiveLine(st, 2000, true));        // 1023 + LF is too long for an answer
    EXPECT_EQ(st, 1);
    EXPECT_EQ(link.ReceiveLine(st, 2000, true), "");       // 1022 + LF: no ";" gives an empty answer
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(link.ReceiveLine(st, 2000, true));        // empty line
    EXPECT_EQ(link.ReceiveLine(st, 2000, true), "a;b");
    EXPECT_EQ(link.ReceiveLine(st, 2000, true), "cd");  // every CR is dropped, not only the last
    ScpiStatus done = 0;
    link.SendLine(done, "end");
}

TEST_F(ScpiSocket, WaitsAreWholeSeconds) {
    // The line goes out only once the receive below a second is over, and a moment before
    // the receive of a second has started waiting for it.
    Flag firstReceiveDone;
    Peer peer({[&](int fd) {
        firstReceiveDone.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Peer::send(fd, "late\n");
        Peer::readLine(fd);
    }});
    CScpi link;
    connect(link, peer.port());
    ScpiStatus st = 7;
    auto t = Clock::now();
    EXPECT_FALSE(link.ReceiveLine(st, 999, false));  // below a second: no wait at all
    EXPECT_LT(msSince(t), 500);
    firstReceiveDone.set();
    EXPECT_EQ(link.ReceiveLine(st, 1000, false), "late");
    link.SendLine(st, "end");
}

TEST_F(ScpiSocket, DownloadThatCannotBeWrittenLeavesNoFile) {
    const std::string data(100000, 'd');
    Peer peer({[&](int fd) {
        Peer::readLine(fd);
        Peer::send(fd, "#6100000" + data + "\n");
        Peer::readLine(fd);
        Peer::send(fd, "Tarvenix;0\n");
        Peer::readLine(fd);
    }});
    CScpi link;
    connect(link, peer.port(), 10000);  // the answer after the block waits for a busy peer
    char folder[] = "/tmp/ombrix-full-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    std::string path = std::string(folder) + "/list.bin";

    // A file size limit stands in for a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ScpiStatus st = 7;
    link.GetListFile(st, "MEM:CONF?", nullptr, path.c_str(), 5000);
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(st, 1);
    DIR* d = ::opendir(folder);
    int entries = 0;
    while (auto* e = ::readdir(d))
        if (e->d_name[0] != '.') ++entries;
    ::closedir(d);
    EXPECT_EQ(entries, 0);
    // The block was read off whole: the link goes on.
    EXPECT_TRUE(link.IsConnected());
    EXPECT_EQ(link.Query(st, "*IDN?"), "Tarvenix");
    ::rmdir(folder);
    link.SendLine(st, "end");
}

// Blocks larger than the file's write blocks (instrument files, larger than any list) come
// into the file byte for byte, however the peer cuts them, and the link reads exactly the
// block: the next query gets its own answer.
TEST_F(ScpiSocket, LargeDownloadsArriveWholeInAnyPieces) {
    const size_t k = ombrix::LocalFileWriter::kBlockSize;
    struct Case {
        const char* name;
        size_t length;
        size_t piece;  // the peer sends this much at a time, with a short pause between
        const char* end;
    } cases[] = {
        {"all at once", 2 * k + 12345, 0, "\n"},
        {"odd pieces", 2 * k + 12345, 300007, "\n"},
        {"whole write blocks", 2 * k, 0, "\r\n"},
        {"one byte over a write block in pieces", k + 1, 65536, "\n"},
    };
    char folder[] = "/tmp/ombrix-large-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string path = std::string(folder) + "/list.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data(c.length, '\0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 131 + (i >> 11));
        const std::string length = std::to_string(c.length);
        const std::string block = "#" + std::to_string(length.size()) + length + data + c.end;
        Peer peer({[&](int fd) {
            Peer::readLine(fd);
            for (size_t at = 0; at < block.size();) {
                const size_t n = c.piece ? std::min(c.piece, block.size() - at) : block.size();
                Peer::send(fd, block.substr(at, n));
                at += n;
                if (c.piece) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // The query comes once the client has taken the rest of the block, written and
            // synced the file and read it back: on a busy machine that takes seconds. A reply
            // sent before the query came would be an unasked line, never its answer.
            if (Peer::readLine(fd, 60000).rfind("*IDN?", 0) != 0) return;
            Peer::send(fd, "Tarvenix;0\n");
            Peer::readLine(fd);
        }});
        CScpi link;
        connect(link, peer.port(), 10000);  // the answer after the block waits for a busy peer
        ScpiStatus st = 7;
        // What is checked is the block arriving whole, not its time-out: give it room.
        link.GetFile(&st, "LARGE.BIN", path.c_str(), 30000);
        EXPECT_EQ(st, 0);
        const std::string written = testfiles::bytesOf(path);
        EXPECT_EQ(written.size(), data.size());
        EXPECT_TRUE(written == data);
        EXPECT_EQ(link.Query(st, "*IDN?"), "Tarvenix");
        link.SendLine(st, "end");
    }
    ::unlink(path.c_str());
    ::rmdir(folder);
}

// Whatever an earlier exchange left on the link (an answer that came after its time-out, a
// line behind an answer, a line sent unasked a while after one) is not taken for the answer
// of a later query, while queries that follow clean answers back to back still pair up.
TEST_F(ScpiSocket, LeftoverAndUnaskedLinesNeverAnswerALaterQuery) {
    // Each side says when its part is done: the client that its first exchange is over, the
    // peer that what it left behind has reached the client's socket.
    struct Steps {
        Flag clientDone, peerDone;
    };
    struct Case {
        const char* name;
        // What the peer does with the first line it reads, before it answers the queries.
        std::function<void(int fd, Steps&)> first;
        // The client's first exchange, which leaves something behind or not.
        std::function<void(CScpi&, Steps&)> start;
    } cases[] = {
        {"answer after its time-out",
         [](int fd, Steps& s) {
             Peer::readLine(fd);
             s.clientDone.wait();
             Peer::sendDelivered(fd, "late;0\n");
             s.peerDone.set();
         },
         [](CScpi& link, Steps& s) {
             ScpiStatus st = 7;
             link.SendLine(st, "MEAS?;*WAI;:SYST:ERR:CODE?");
             EXPECT_FALSE(link.ReceiveLine(st, 999, true));  // below a second: no wait at all
             EXPECT_EQ(st, 1);
             s.clientDone.set();
             s.peerDone.wait();
         }},
        {"surplus line behind the answer",
         [](int fd, Steps&) {
             Peer::readLine(fd);
             Peer::send(fd, "first;0\nsurplus\n");
         },
         [](CScpi& link, Steps&) {
             ScpiStatus st = 7;
             EXPECT_EQ(link.Query(st, "MEAS?"), "first");
         }},
        {"unasked line a while after the answer",
         [](int fd, Steps& s) {
             Peer::readLine(fd);
             Peer::send(fd, "first;0\n");
             s.clientDone.wait();
             Peer::sendDelivered(fd, "unasked\n");
             s.peerDone.set();
         },
         [](CScpi& link, Steps& s) {
             ScpiStatus st = 7;
             EXPECT_EQ(link.Query(st, "MEAS?"), "first");
             s.clientDone.set();
             s.peerDone.wait();
         }},
        {"answer of a command whose answer was not read",
         [](int fd, Steps& s) {
             Peer::readLine(fd);
             Peer::sendDelivered(fd, "unread;0\n");
             s.peerDone.set();
         },
         [](CScpi& link, Steps& s) {
             ScpiStatus st = 7;
             link.SendLine(st, "MEAS?;*WAI;:SYST:ERR:CODE?");
             s.peerDone.wait();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps;
        Peer peer({[&](int fd) {
            c.first(fd, steps);
            for (int n = 0; n < 20; ++n) {
                if (Peer::readLine(fd).empty()) return;
                Peer::send(fd, "answer" + std::to_string(n) + ";0\n");
            }
        }});
        CScpi link;
        connect(link, peer.port());
        c.start(link, steps);
        ASSERT_TRUE(link.IsConnected());
        // The second query follows the first's answer at once.
        for (int n = 0; n < 20; ++n) {
            ScpiStatus st = 7;
            EXPECT_EQ(link.Query(st, "*IDN?"), "answer" + std::to_string(n));
            EXPECT_EQ(st, 0);
        }
        link.CloseLink();
    }
}

// A peer that sends an unasked line right behind each answer, with the next query going out
// 50 to 90 µs after the answer was read: however soon a command follows, the line is not
// taken for its answer. The line goes out as soon as the client holds the answer (so that it
// comes apart from it), and the client waits until it was sent, so the line is always there
// before the next query; only the answers are checked.
TEST_F(ScpiSocket, UnaskedLineRightAfterAnAnswerNeverAnswersTheNextQuery) {
    constexpr int kRounds = 1000;
    std::atomic<int> answersRead{0}, unaskedSent{0};
    Peer peer({[&](int fd) {
        // Each line leaves at once: Nagle's rule would hold the unasked line back until the
        // next query came.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (int n = 0; n < kRounds; ++n) {
            if (Peer::readLine(fd).empty()) return;
            Peer::send(fd, "answer" + std::to_string(n) + ";0\n");
            const auto giveUp = Clock::now() + std::chrono::seconds(5);
            while (answersRead <= n && Clock::now() < giveUp) std::this_thread::yield();
            Peer::send(fd, "unasked" + std::to_string(n) + "\n");
            unaskedSent = n + 1;
        }
    }});
    CScpi link;
    connect(link, peer.port());
    int wrong = 0;
    std::string firstWrong;
    for (int n = 0; n < kRounds; ++n) {
        ScpiStatus st = 7;
        const auto answer = link.Query(st, "*IDN?");
        const auto answered = Clock::now();
        answersRead = n + 1;
        if (st != 0 || answer != "answer" + std::to_string(n)) {
            if (wrong++ == 0)
                firstWrong = "query " + std::to_string(n) + ": status " + std::to_string(st) + ", " + answer.value_or("(none)");
            if (st != 0) break;
        }
        const auto due = answered + std::chrono::microseconds(50 + n % 41);
        const auto giveUp = answered + std::chrono::seconds(5);
        while ((unaskedSent <= n || Clock::now() < due) && Clock::now() < giveUp) std::this_thread::yield();
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
    link.CloseLink();
}
