#pragma once
// Ours against a peer doing the same job, timed in turns in the same run: each iteration is
// one round of both, the order swapped every round, and the median of the per-round ratios
// (ours / peer) is reported as a counter, with the number of rounds. Absolute times on a
// shared machine drift; the ratio of neighbouring runs does not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

template <class Ours, class Peer>
void runPairedRounds(benchmark::State& state, const char* counter, Ours&& ours, Peer&& peer) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool peerFirst = ratios.size() % 2 == 1;
        Clock::duration oursTime{}, peerTime{};
        for (int turn = 0; turn < 2; ++turn) {
            const bool runPeer = (turn == 0) == peerFirst;
            const auto start = Clock::now();
            if (runPeer) peer();
            else ours();
            (runPeer ? peerTime : oursTime) = Clock::now() - start;
        }
        ratios.push_back(std::chrono::duration<double>(oursTime).count() /
                         std::max(1e-12, std::chrono::duration<double>(peerTime).count()));
    }
    if (ratios.empty()) return;
    std::nth_element(ratios.begin(), ratios.begin() + ptrdiff_t(ratios.size() / 2), ratios.end());
    state.counters[counter] = ratios[ratios.size() / 2];
    state.counters["rounds"] = double(ratios.size());
}
