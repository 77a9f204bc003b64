#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

// Our code and its peers on the same work, taking turns in one loop so that a busy machine slows
// them alike: a ratio is ours ÷ the peer in wall time, a cpu_ratio the same in CPU time of the
// thread, which another program taking the processor in the middle of one side's turn does not
// disturb. With one peer the counters are `ratio` and `cpu_ratio`, with several
// `<peer>_ratio` and `<peer>_cpu_ratio`; `<side>_ms` is a side's time per iteration.
class PeerTurns {
  public:
    explicit PeerTurns(std::vector<std::string> peers)
        : names_(std::move(peers)), wall_(names_.size() + 1), cpu_(names_.size() + 1) {}

    template <class F>
    void ourTurn(F&& work) {
        take(work, 0);
    }
    // The first peer's turn (the second's is peerTurn(1, …)).
    template <class F>
    void theirTurn(F&& work) {
        take(work, 1);
    }
    template <class F>
    void peerTurn(std::size_t peer, F&& work) {
        take(work, peer + 1);
    }

    void report(benchmark::State& state) const {
        const double n = double(state.iterations());
        state.counters["ours_ms"] = wall_[0] / n;
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const std::string prefix = names_.size() == 1 ? "" : names_[i] + "_";
            state.counters[names_[i] + "_ms"] = wall_[i + 1] / n;
            state.counters[prefix + "ratio"] = wall_[i + 1] > 0 ? wall_[0] / wall_[i + 1] : 0;
            state.counters[prefix + "cpu_ratio"] = cpu_[i + 1] > 0 ? cpu_[0] / cpu_[i + 1] : 0;
        }
    }

  private:
    static double threadMilliseconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }
    template <class F>
    void take(F& work, std::size_t side) {
        const double cpuStart = threadMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        wall_[side] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        cpu_[side] += threadMilliseconds() - cpuStart;
    }

    std::vector<std::string> names_;
    std::vector<double> wall_, cpu_;
};
