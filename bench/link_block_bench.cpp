// The link against plain socket code doing the same job, in interleaved rounds of one run:
// a 16 MiB definite-length block downloaded into a file (temporary file, then renamed over
// the target), and short queries answered by one line. Each round times both; the counters
// give the median of the per-round ratios (raw time / link time: 1.0 is parity, above is
// faster than the raw code).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "raw_socket.h"
#include "scpi_link.h"

namespace {

constexpr size_t kData = 16 * 1024 * 1024;
constexpr const char* kIdn = "Tarvenix,Quarn,100123/004,2.10";

// Answers "MEM:CONF?" with the block and any other line with the identification and code 0.
class BlockPeer {
public:
    BlockPeer() {
        std::string data(kData, '\0');
        for (size_t i = 0; i < kData; ++i) data[i] = char(i * 31 + (i >> 12));
        block_ = "#8" + std::to_string(kData) + data + "\n";
        line_ = std::string(kIdn) + ";0\n";
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { acceptLoop(); });
    }
    ~BlockPeer() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    void acceptLoop() {
        std::vector<std::thread> conns;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) break;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            conns.emplace_back([this, fd] { serve(fd); });
        }
        for (auto& t : conns) t.join();
    }
    void serve(int fd) {
        std::string line;
        char buf[4096];
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    line += buf[i];
                    continue;
                }
                const std::string& answer = line.rfind("MEM:CONF?", 0) == 0 ? block_ : line_;
                line.clear();
                size_t off = 0;
                while (off < answer.size()) {
                    ssize_t s = ::send(fd, answer.data() + off, answer.size() - off, MSG_NOSIGNAL);
                    if (s <= 0) break;
                    off += size_t(s);
                }
            }
        }
        ::close(fd);
    }

    std::string block_, line_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

BlockPeer& peer() {
    static BlockPeer p;
    return p;
}

std::string targetPath(const char* what) {
    const char* dir = std::getenv("LUMIVO_BENCH_DIR");
    return std::string(dir ? dir : "/tmp") + "/ombrix-bench-" + std::to_string(::getpid()) + what;
}

// The raw safe download: the query, recv() into 64 KiB, the data bytes written to a new
// temporary file as they come, the terminator read, close, rename over the target.
bool rawDownload(int fd, const std::string& target) {
    static std::vector<char> buf(64 * 1024);
    const std::string temp = target + ".part";
    rawsock::sendText(fd, "MEM:CONF?\n");
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return false;
    bool ok = rawsock::readBlock(fd, buf, [out](const char* data, size_t n) { return ::write(out, data, n) == ssize_t(n); });
    ok = ::close(out) == 0 && ok;
    return ok && ::rename(temp.c_str(), target.c_str()) == 0;
}

// The raw query: one line out, the answer line in; the text before its last ";".
std::string rawQuery(int fd, const char* command) {
    std::string line = std::string(command) + ";*WAI;:SYST:ERR:CODE?\n";
    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[1024];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return {};
        answer.append(buf, size_t(n));
        if (answer.back() == '\n') break;
    }
    return answer.substr(0, answer.rfind(';'));
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each round runs both jobs, in alternating order so that drift falls on both alike.
template <class Raw, class Link>
void interleaved(benchmark::State& state, Raw raw, Link link, const char* counter) {
    std::vector<double> ratios;
    bool rawFirst = true;
    for (auto _ : state) {
        double tRaw = 0, tLink = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool runRaw = (pass == 0) == rawFirst;
            const auto t0 = Clock::now();
            const bool ok = runRaw ? raw() : link();
            const auto t1 = Clock::now();
            if (!ok) {
                state.SkipWithError(runRaw ? "raw job failed" : "link job failed");
                return;
            }
            (runRaw ? tRaw : tLink) = seconds(t0, t1);
        }
        rawFirst = !rawFirst;
        ratios.push_back(tRaw / tLink);
    }
    state.counters[counter] = median(ratios);
    state.counters["rounds"] = double(ratios.size());
}

// Opens the raw socket and the link to the peer; false (and the state skipped) when either fails.
bool connectBoth(benchmark::State& state, int& fd, CScpi& link) {
    fd = rawsock::connectLoopback(peer().port());
    ScpiStatus st = 1;
    link.Connect(&st, "127.0.0.1", int16_t(peer().port()), 1000);
    if (fd >= 0 && st == 0) return true;
    state.SkipWithError("connect");
    if (fd >= 0) ::close(fd);
    return false;
}

void BM_DownloadLinkVsRaw(benchmark::State& state) {
    int fd = -1;
    CScpi link;
    ScpiStatus st = 1;
    if (!connectBoth(state, fd, link)) return;
    const std::string rawTarget = targetPath(".raw"), linkTarget = targetPath(".link");
    interleaved(
        state, [&] { return rawDownload(fd, rawTarget); },
        [&] {
            link.GetListFile(st, "MEM:CONF?", nullptr, linkTarget.c_str(), 5000);
            return st == 0;
        },
        "link_vs_raw");
    ::close(fd);
    std::remove(rawTarget.c_str());
    std::remove(linkTarget.c_str());
}

void BM_QueriesLinkVsRaw(benchmark::State& state) {
    constexpr int kQueries = 200;
    int fd = -1;
    CScpi link;
    ScpiStatus st = 1;
    if (!connectBoth(state, fd, link)) return;
    interleaved(
        state,
        [&] {
            for (int i = 0; i < kQueries; ++i)
                if (rawQuery(fd, "*IDN?") != kIdn) return false;
            return true;
        },
        [&] {
            for (int i = 0; i < kQueries; ++i) {
                auto answer = link.Query(st, "*IDN?");
                if (st != 0 || !answer || *answer != kIdn) return false;
            }
            return true;
        },
        "link_vs_raw");
    ::close(fd);
}

BENCHMARK(BM_DownloadLinkVsRaw)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_QueriesLinkVsRaw)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
