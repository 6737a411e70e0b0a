// The link against plain socket code doing the same job, in interleaved rounds of one run:
// an 8 MiB definite-length block (the largest instrument file taken) downloaded into a file (temporary file, then renamed over
// the target), the same amount uploaded from a file, and short queries answered by one line.
// Each round connects both anew and times both; the counter ours_per_raw is the median of
// the ratios of pairs of rounds (link time / raw time: below 1 the link is faster, see
// interleaved), ours_per_raw_cpu the same for the CPU time of the client's thread alone.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "block_reader.h"
#include "raw_socket.h"
#include "scpi_link.h"

namespace {

constexpr size_t kData = ombrix::BlockReader::kMaxLength;
constexpr const char* kIdn = "Tarvenix,Quarn,100123/004,2.10";
constexpr const char* kErrorQuery = ";*WAI;:SYST:ERR:CODE?";

// Answers "MMEM:FILE?" (a file larger than any list) with the block, the error query behind
// an upload ("MEM:CONF #...") with code 0, and any other line with the identification and code 0.
class BlockPeer {
public:
    BlockPeer() {
        std::string data(kData, '\0');
        for (size_t i = 0; i < kData; ++i) data[i] = char(i * 31 + (i >> 12));
        const std::string length = std::to_string(kData);
        block_ = "#" + std::to_string(length.size()) + length + data + "\n";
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
        size_t skip = 0;  // data bytes of an upload still to come
        char buf[64 * 1024];
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            for (size_t i = 0; i < size_t(n); ++i) {
                if (skip > 0) {
                    const size_t take = std::min(skip, size_t(n) - i);
                    skip -= take;
                    i += take - 1;
                    continue;
                }
                if (buf[i] != '\n') {
                    line += buf[i];
                    // An upload's header ("MEM:CONF #", a digit d, d length digits): the data
                    // behind it is taken as it is, up to the error query.
                    const size_t hash = line.rfind("MEM:CONF #", 0) == 0 ? 9 : std::string::npos;
                    if (hash != std::string::npos && line.size() > hash + 1 &&
                        line.size() == hash + 2 + size_t(line[hash + 1] - '0')) {
                        skip = std::strtoull(line.c_str() + hash + 2, nullptr, 10);
                        line.clear();
                    }
                    continue;
                }
                const std::string& answer = line == kErrorQuery ? code_
                                            : line.rfind("MMEM:FILE?", 0) == 0 ? block_
                                                                              : line_;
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

    std::string block_, line_, code_ = "0\n";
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

// The raw safe download as a careful engineer writes it: the query; the block received
// straight into a buffer of whole blocks of the file, each written when full, so that every
// write but the last ends on a block boundary; the terminator checked; the temporary file
// synced to the disk, closed and renamed over the target: the link's durability.
bool rawDownload(int fd, const std::string& target, size_t blockSize) {
    static std::vector<char> buf;
    buf.resize(blockSize);
    const std::string temp = target + ".part";
    if (!rawsock::sendText(fd, "MMEM:FILE? \"BENCH.BIN\"\n")) return false;
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return false;
    // The header: "#", a digit n, n length digits.
    std::string head;
    size_t length = 0, filled = 0;
    bool ok = false;
    while (!ok) {
        const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n <= 0) break;
        size_t i = 0;
        while (!ok && i < size_t(n)) {
            head += buf[i++];
            if (head[0] != '#' || (head.size() == 2 && (head[1] < '1' || head[1] > '9'))) break;
            ok = head.size() > 2 && head.size() == 2 + size_t(head[1] - '0');
        }
        if (!ok && i < size_t(n)) break;
        if (ok) {
            length = std::strtoull(head.c_str() + 2, nullptr, 10);
            filled = size_t(n) - i;
            std::memmove(buf.data(), buf.data() + i, filled);
        }
    }
    // The data (and the terminator behind it): the buffer written whenever it is full.
    size_t written = 0;
    while (ok && written + filled < length + 1) {
        if (filled == buf.size()) {
            ok = rawsock::writeAll(out, buf.data(), filled);
            written += filled;
            filled = 0;
            continue;
        }
        const ssize_t n = ::recv(fd, buf.data() + filled, buf.size() - filled, 0);
        ok = n > 0;
        if (ok) filled += size_t(n);
    }
    if (ok) {
        const size_t data = length - written;
        ok = buf[data] == '\n' && rawsock::writeAll(out, buf.data(), data) && ::fsync(out) == 0;
    }
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The raw upload as a careful engineer writes it: the file opened and measured, the header
// with its length sent, the file read in whole blocks and each sent completely, a file that
// ended early refused, the error query sent behind the block and its code read.
bool rawUpload(int fd, const std::string& source, size_t blockSize) {
    static std::vector<char> buf;
    buf.resize(blockSize);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (in < 0 || ::fstat(in, &st) != 0) return false;
    const std::string length = std::to_string(st.st_size);
    bool ok = rawsock::sendText(fd, "MEM:CONF #" + std::to_string(length.size()) + length);
    for (off_t sent = 0; ok && sent < st.st_size;) {
        const ssize_t n = ::read(in, buf.data(), size_t(std::min<off_t>(off_t(buf.size()), st.st_size - sent)));
        ok = n > 0 && rawsock::sendText(fd, std::string_view(buf.data(), size_t(n)));
        sent += n;
    }
    ::close(in);
    if (!ok || !rawsock::sendText(fd, std::string(kErrorQuery) + "\n")) return false;
    char answer[64];
    const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
    return n == 2 && answer[0] == '0' && answer[1] == '\n';
}

// The raw query: one line out, the answer line in; the text before its last ";". A careful
// client first takes whatever the peer sent unasked (a late or surplus answer), in one call
// that does not wait, so that the answer read is the one to this command: the link does the
// same, and without it an unasked line is taken for the answer. Its waits for the answer are
// bounded by the socket's receive time-out (see BM_QueriesLinkVsRaw).
std::string rawQuery(int fd, const char* command, bool dropUnasked) {
    char buf[1024];
    if (dropUnasked)
        while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
        }
    std::string line = std::string(command) + kErrorQuery + "\n";
    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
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

// CPU time of the calling thread: the client's alone, without the peer's threads.
double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of the geometric means of neighbouring rounds, one of which ran raw first and
// the other link first. Whichever job runs first after the connections were made is a few
// per cent slower (the client slept through the link's connection wait): the plain median
// of such rounds falls between the two orders and moves with the noise, while the mean of
// a pair holds the first job's cost once on each side.
double pairedMedian(const std::vector<double>& ratios) {
    std::vector<double> pairs;
    for (size_t k = 0; k + 1 < ratios.size(); k += 2) pairs.push_back(std::sqrt(ratios[k] * ratios[k + 1]));
    return median(std::move(pairs));
}

// A raw socket and a link to the peer, both new: each round has connections of its own, so
// that no run is decided by which connection's server thread the machine favoured.
struct Connections {
    explicit Connections(benchmark::State& state) {
        fd = rawsock::connectLoopback(peer().port());
        ScpiStatus st = 1;
        link.Connect(&st, "127.0.0.1", int16_t(peer().port()), 1000);
        ok = fd >= 0 && st == 0;
        if (!ok) state.SkipWithError("connect");
    }
    ~Connections() {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
    CScpi link;
    bool ok = false;
};

// Each round connects both anew (not timed), then times both jobs in alternating order so
// that drift falls on both alike; settle runs (not timed) before each job. The counter named
// by the caller is the paired median of the per-round ratios ours / raw: below 1 the link is
// faster.
template <class Raw, class Link>
void interleaved(benchmark::State& state, const char* counter, Raw raw, Link link,
                 const std::function<void()>& settle = [] {}) {
    std::vector<double> ratios, cpuRatios, raws, links;
    bool rawFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        Connections c(state);
        state.ResumeTiming();
        if (!c.ok) return;
        double tRaw = 0, tLink = 0, cpuRaw = 0, cpuLink = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const bool runRaw = (pass == 0) == rawFirst;
            state.PauseTiming();
            settle();
            state.ResumeTiming();
            const double c0 = threadCpuSeconds();
            const auto t0 = Clock::now();
            const bool ok = runRaw ? raw(c.fd) : link(c.link);
            const auto t1 = Clock::now();
            const double c1 = threadCpuSeconds();
            if (!ok) {
                state.SkipWithError(runRaw ? "raw job failed" : "link job failed");
                return;
            }
            (runRaw ? tRaw : tLink) = seconds(t0, t1);
            (runRaw ? cpuRaw : cpuLink) = c1 - c0;
        }
        rawFirst = !rawFirst;
        ratios.push_back(tLink / tRaw);
        cpuRatios.push_back(cpuLink / cpuRaw);
        raws.push_back(tRaw * 1e3);
        links.push_back(tLink * 1e3);
    }
    state.counters[counter] = pairedMedian(ratios);
    state.counters[std::string(counter) + "_cpu"] = pairedMedian(cpuRatios);
    state.counters["ours_ms"] = median(links);
    state.counters["raw_ms"] = median(raws);
    state.counters["rounds"] = double(ratios.size());
}

// The raw code's block size is the argument: 64 KiB, or 1 MiB, which measured fastest of
// 64 KiB to 4 MiB.
void BM_DownloadLinkVsRaw(benchmark::State& state) {
    const std::string rawTarget = targetPath(".raw"), linkTarget = targetPath(".link");
    const size_t blockSize = size_t(state.range(0));
    interleaved(
        state, "ours_per_raw", [&](int fd) { return rawDownload(fd, rawTarget, blockSize); },
        [&](CScpi& link) {
            ScpiStatus st = 1;
            link.GetFile(&st, "BENCH.BIN", linkTarget.c_str(), 5000);
            return st == 0;
        },
        [&] {
            // Each job replaces a file that is already on the disk, as a download in use
            // does, and no disk writes of the job before are still under way.
            for (const std::string& target : {rawTarget, linkTarget}) {
                const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) ::fsync(fd);
                if (fd >= 0) ::close(fd);
            }
        });
    std::remove(rawTarget.c_str());
    std::remove(linkTarget.c_str());
}

// Argument 1: the raw client is as careful as the link: it looks for unasked bytes before
// each query and bounds its waits by a time-out (counter ours_per_raw); 0: it does neither,
// so it would take an unasked line for an answer and wait for ever on a silent instrument
// (counter ours_per_raw_unchecked, for comparison only).
void BM_QueriesLinkVsRaw(benchmark::State& state) {
    constexpr int kQueries = 200;
    const bool rawLooks = state.range(0) != 0;
    interleaved(
        state, rawLooks ? "ours_per_raw" : "ours_per_raw_unchecked",
        [&](int fd) {
            // A careful client never waits for ever on a silent instrument: like the link, it
            // sets the socket's receive time-out (the link's 1 s) on its new connection.
            if (rawLooks) {
                timeval wait{1, 0};
                if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) return false;
            }
            for (int i = 0; i < kQueries; ++i)
                if (rawQuery(fd, "*IDN?", rawLooks) != kIdn) return false;
            return true;
        },
        [&](CScpi& link) {
            ScpiStatus st = 1;
            for (int i = 0; i < kQueries; ++i) {
                auto answer = link.Query(st, "*IDN?");
                if (st != 0 || !answer || *answer != kIdn) return false;
            }
            return true;
        });
}

// The same 8 MiB sent from a file as an upload; the raw code's block size is the argument.
void BM_UploadLinkVsRaw(benchmark::State& state) {
    const std::string source = targetPath(".upload");
    {
        std::string data(kData, '\0');
        for (size_t i = 0; i < kData; ++i) data[i] = char(i * 7 + (i >> 10));
        const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || !rawsock::writeAll(fd, data.data(), data.size()) || ::close(fd) != 0) {
            state.SkipWithError("upload source");
            return;
        }
    }
    const size_t blockSize = size_t(state.range(0));
    interleaved(
        state, "ours_per_raw", [&](int fd) { return rawUpload(fd, source, blockSize); },
        [&](CScpi& link) {
            ScpiStatus st = 1;
            link.SendBlock(st, "MEM:CONF", source.c_str(), nullptr, 5000);
            return st == 0;
        });
    std::remove(source.c_str());
}

BENCHMARK(BM_DownloadLinkVsRaw)->Unit(benchmark::kMillisecond)->Iterations(40)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_UploadLinkVsRaw)->Unit(benchmark::kMillisecond)->Iterations(40)->Arg(64 << 10)->Arg(1 << 20);
// A round of queries is short and its ratio spreads wider: more rounds.
BENCHMARK(BM_QueriesLinkVsRaw)->Unit(benchmark::kMillisecond)->Iterations(160)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
