// Downloading a 16 MiB definite-length block from a local peer through the link, against
// a raw socket read of the same bytes from the same peer in the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "scpi_link.h"

namespace {

constexpr size_t kData = 16 * 1024 * 1024;

// Answers every request line with the same block, on any number of connections.
class BlockPeer {
public:
    BlockPeer() {
        std::string data(kData, '\0');
        for (size_t i = 0; i < kData; ++i) data[i] = char(i * 31 + (i >> 12));
        answer_ = "#8" + std::to_string(kData) + data + "\n";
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
    size_t answerSize() const { return answer_.size(); }

private:
    void acceptLoop() {
        std::vector<std::thread> conns;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) break;
            conns.emplace_back([this, fd] { serve(fd); });
        }
        for (auto& t : conns) t.join();
    }
    void serve(int fd) {
        char c;
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (::read(fd, &c, 1) != 1) break;
            if (c != '\n') continue;
            size_t off = 0;
            while (off < answer_.size()) {
                ssize_t n = ::send(fd, answer_.data() + off, answer_.size() - off, MSG_NOSIGNAL);
                if (n <= 0) break;
                off += size_t(n);
            }
        }
        ::close(fd);
    }

    std::string answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

BlockPeer& peer() {
    static BlockPeer p;
    return p;
}

std::string targetPath() {
    const char* dir = std::getenv("LUMIVO_BENCH_DIR");
    return std::string(dir ? dir : "/tmp") + "/ombrix-bench-" + std::to_string(::getpid()) + ".bin";
}

// A plain socket to the local peer, as the raw reads use it; -1 when the connect fails.
int connectRaw() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(peer().port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

void BM_RawSocketRead(benchmark::State& state) {
    int fd = connectRaw();
    if (fd < 0) {
        state.SkipWithError("connect");
        return;
    }
    std::vector<char> buf(64 * 1024);
    for (auto _ : state) {
        ::send(fd, "MEM:CONF?\n", 10, MSG_NOSIGNAL);
        size_t got = 0;
        while (got < peer().answerSize()) {
            ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        benchmark::DoNotOptimize(got);
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kData));
}

// The same raw read, each answer written to a new file with plain write() calls and
// renamed over the target as the link does: the floor for any download into a file.
void BM_RawSocketReadToFile(benchmark::State& state) {
    int fd = connectRaw();
    if (fd < 0) {
        state.SkipWithError("connect");
        return;
    }
    const std::string path = targetPath(), temp = path + ".raw";
    std::vector<char> buf(64 * 1024);
    for (auto _ : state) {
        ::send(fd, "MEM:CONF?\n", 10, MSG_NOSIGNAL);
        FILE* out = std::fopen(temp.c_str(), "wb");
        size_t got = 0;
        while (got < peer().answerSize()) {
            ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            std::fwrite(buf.data(), 1, size_t(n), out);
            got += size_t(n);
        }
        std::fclose(out);
        std::rename(temp.c_str(), path.c_str());
    }
    ::close(fd);
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kData));
}

void BM_LinkDownload(benchmark::State& state) {
    CScpi link;
    ScpiStatus st = 1;
    link.Connect(&st, "127.0.0.1", int16_t(peer().port()), 1000);
    if (st != 0) {
        state.SkipWithError("connect");
        return;
    }
    const std::string path = targetPath();
    for (auto _ : state) {
        link.GetListFile(st, "MEM:CONF?", nullptr, path.c_str(), 5000);
        if (st != 0) {
            state.SkipWithError("download");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kData));
}

BENCHMARK(BM_RawSocketRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawSocketReadToFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LinkDownload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the throughput of the link as a share of the raw read at the end of the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto raw = times_.find("BM_RawSocketRead/min_time:2.000");
        auto rawFile = times_.find("BM_RawSocketReadToFile/min_time:2.000");
        auto link = times_.find("BM_LinkDownload/min_time:2.000");
        if (raw != times_.end() && link != times_.end() && link->second > 0)
            std::printf("link download throughput / raw socket read = %.3f\n", raw->second / link->second);
        if (rawFile != times_.end() && link != times_.end() && link->second > 0)
            std::printf("link download throughput / raw socket read into a file = %.3f\n",
                        rawFile->second / link->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
