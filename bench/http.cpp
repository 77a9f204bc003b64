// Requests per second and latency of small JSON GETs against the stand-in service on
// loopback, with 1 and 8 requests in flight.
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONRequestOperation.h"
#include "support/StandInService.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// CPU seconds used by the whole process (client and stand-in server together).
double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

testsupport::StandInService& service() {
    static auto* s = [] {
        auto* created = new testsupport::StandInService();
        created->route("GET", "/small",
                       testsupport::CannedResponse::json({{"status", 1}, {"id", 12345}}));
        return created;
    }();
    return *s;
}

void BM_SmallJSONGet(benchmark::State& state) {
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    const auto inFlightWanted = static_cast<int>(state.range(0));
    auto client = net::HTTPClient::clientWithBaseURL(service().baseURL());
    const net::URLRequest request = client->requestWithMethod("GET", "/small");

    int inFlight = 0;
    std::size_t completed = 0;
    std::size_t failed = 0;
    std::vector<double> latencies;
    latencies.reserve(1 << 16);

    auto startOne = [&] {
        ++inFlight;
        auto started = SteadyClock::now();
        auto done = [&, started] {
            --inFlight;
            ++completed;
            latencies.push_back(
                std::chrono::duration<double, std::micro>(SteadyClock::now() - started).count());
        };
        auto op = net::JSONRequestOperation::JSONRequestOperationWithRequest(
            request,
            [done](const net::URLRequest&, const net::HTTPURLResponse&, const Json&) { done(); },
            [done, &failed](const net::URLRequest&, const net::HTTPURLResponse*,
                            const foundation::Error&, const Json&) {
                ++failed;
                done();
            });
        op->start();
    };

    const double cpuBefore = processCPUSeconds();
    for (auto _ : state) {
        while (inFlight < inFlightWanted)
            startOne();
        std::size_t before = completed;
        loop.runUntil([&] { return completed > before; }, 30.0);
    }
    const double cpuUsed = processCPUSeconds() - cpuBefore;
    // Let the stragglers finish outside the measurement.
    loop.runUntil([&] { return inFlight == 0; }, 30.0);

    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failed"] = static_cast<double>(failed);
    // An upper bound of the client's CPU cost: the server's share is included.
    state.counters["process_cpu_us_per_request"] =
        cpuUsed * 1e6 / static_cast<double>(state.iterations());
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double q) {
            return latencies[static_cast<std::size_t>(q * (latencies.size() - 1))];
        };
        state.counters["p50_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
    }
}
BENCHMARK(BM_SmallJSONGet)->Arg(1)->Arg(8)->UseRealTime()->MinTime(2.0);

}  // namespace
