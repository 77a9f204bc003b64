// The local service answering a timeline page of 10 posts (each with its author, mentions
// and newest comments) to 8 clients at once, over loopback HTTP with kept-alive
// connections. Budget: under 2 ms at the median.
// Seeding the world to try on a first start, pictures and all. Budget: under 250 ms.
// 50 members' photos of about 2 MB (12 megapixels, as a phone's) posted at once to the world
// run as its own program, as scripts/run starts it, beside the same uploads to a trivial sink
// (a server on loopback that reads each request and answers): the world's peak resident memory
// ≤ 120 MB and its time ≤ 2 × the sink's. Counters: world_ms and sink_ms (the 50 uploads, from
// the first sent to the last answered), ratio, world_peak_mb (its VmHWM over the uploads),
// world_cpu_ms (the processor time it took for them), photo_mb.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LocalWorldProcess.h"
#include "SeedWorld.h"
#include "ServiceWorld.h"
#include "localservice/LocalServiceTestSupport.h"

namespace {

struct World {
    std::filesystem::path directory;
    std::unique_ptr<localservicetest::Harness> harness;
    localservicetest::Member reader;

    World() {
        directory = testsupport::makeTemporaryFolder("bench-localservice");
        harness = std::make_unique<localservicetest::Harness>(directory, 5);
        reader = harness->signUp("Reader");
        std::string photo = localservicetest::Harness::jpeg(64, 64);
        for (int a = 0; a < 10; ++a) {
            auto author = harness->signUp("Author" + std::to_string(a));
            harness->post(
                "/follows/follow/v2",
                {{"token", reader.token}, {"userIdentifier", author.identifier}, {"follow", "1"}});
            for (int p = 0; p < 5; ++p) {
                std::string mention = R"({"mentionUsers":[{"identifier":)" +
                                      std::to_string(reader.identifier) + "}]}";
                auto posted =
                    harness->multipart("/timelines/post/v2",
                                       {{"token", author.token},
                                        {"text", "#sunset with <-{{->id" +
                                                     std::to_string(reader.identifier) + "<-}}->"},
                                        {"mentionUserIds", mention}},
                                       "photo", photo);
                auto id = foundation::json::integer(posted.json, "photo_id");
                for (int c = 0; c < 4; ++c)
                    harness->post("/comments/add/v2",
                                  {{"token", reader.token},
                                   {"postIdentifier", id},
                                   {"comment", "nice " + std::to_string(c)},
                                   {"mentionUserIds", R"({"mentionUsers":[]})"}});
                harness->post(
                    "/likes/add/v1",
                    {{"token", reader.token}, {"postIdentifier", id}, {"commentIdentifier", 0}});
            }
        }
    }
    ~World() {
        harness.reset();
        std::filesystem::remove_all(directory);
    }
};

World& world() {
    static World instance;
    return instance;
}

void BM_TimelinePage(benchmark::State& state) {
    World& w = world();
    localservicetest::Client client(w.harness->service->port(), w.harness->ownerKey());
    std::string path = "/timelines/feeds/v2/" + w.reader.token + "/0";
    for (auto _ : state) {
        auto answer = client.get(path);
        if (!answer.ok() || answer.json["posts"].size() != 10)
            state.SkipWithError("the timeline page is not 10 posts");
    }
}
BENCHMARK(BM_TimelinePage)->Threads(8)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SeedWorld(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto directory = testsupport::makeTemporaryFolder("bench-seed");
        state.ResumeTiming();
        {
            localservice::ServiceWorld::Options options;
            options.dataDirectory = directory;
            localservice::ServiceWorld world(options);
            auto summary = localservice::SeedWorld::seed(world);
            benchmark::DoNotOptimize(summary.posts.size());
        }
        state.PauseTiming();
        std::filesystem::remove_all(directory);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SeedWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

// A phone's photo: 4032 × 3024, light across it and a sensor's noise, its JPEG about 2 MB.
const std::string& phonePhoto() {
    static const std::string bytes = [] {
        graphics::Image image(4032, 3024);
        std::mt19937 noise(11);
        for (int y = 0; y < image.height(); ++y) {
            std::uint8_t* row = image.pixel(0, y);
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(noise() % 17) - 8;
                const double detail = 30 * std::sin(x * 0.03) * std::cos(y * 0.02);
                row[x * 4 + 0] = std::uint8_t(std::clamp(90 + x / 40 + detail + n, 0.0, 255.0));
                row[x * 4 + 1] = std::uint8_t(std::clamp(120 + y / 40 - detail + n, 0.0, 255.0));
                row[x * 4 + 2] = std::uint8_t(std::clamp(160 + detail / 2 + n, 0.0, 255.0));
                row[x * 4 + 3] = 255;
            }
        }
        const auto jpeg = graphics::encodeJPEG(image, 0.86);
        return std::string(jpeg.begin(), jpeg.end());
    }();
    return bytes;
}

// The resident high-water mark of a process, in MB, and its reset to what it holds now.
double peakResidentMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}
void resetPeak(pid_t pid) {
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}
// The processor time a process has had (user and system), in ms.
double processorMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i >= 12)
            ticks += std::strtod(field.c_str(), nullptr);
    }
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

constexpr int kUploaders = 50;

// The uploads at once, each on a connection of its own made beforehand, and how long they took
// (ms); `ok` counts the answers that took the photo.
double uploadAtOnce(int port, const std::string& ownerKey,
                    const std::vector<localservicetest::Member>& members, const std::string& path,
                    int& ok) {
    std::vector<std::unique_ptr<localservicetest::Client>> clients;
    for (int i = 0; i < kUploaders; ++i) {
        clients.push_back(std::make_unique<localservicetest::Client>(port, ownerKey));
        clients.back()->get("/no/such/path");
    }
    std::latch start(kUploaders + 1);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kUploaders; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const auto& member = members[std::size_t(i)];
            auto answer = clients[std::size_t(i)]->multipart(
                path, {{"token", member.token}, {"mentionUserIds", R"({"mentionUsers":[]})"}},
                "photo", phonePhoto());
            if (answer.ok())
                ++taken;
        });
    }
    const auto begun = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (auto& thread : threads)
        thread.join();
    ok = taken;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
        .count();
}

void BM_FiftyUploadsAtOnce(benchmark::State& state) {
    (void)phonePhoto();
    auto directory = testsupport::makeTemporaryFolder("bench-uploads");
    double world = 0, sink = 0, peak = 0, worldProcessor = 0;
    {
        localworld::Service service(directory / "world");
        if (!service.ready()) {
            state.SkipWithError("the world did not start");
            return;
        }
        const int worldPort = std::stoi(service.url().substr(service.url().rfind(':') + 1));
        localservicetest::Client admin(worldPort, service.ownerKey());
        std::vector<localservicetest::Member> members;
        for (int i = 0; i < kUploaders; ++i) {
            localservicetest::Member member;
            member.uuid = "0123456789ABCDEF-upload-" + std::to_string(i);
            auto signedUp = admin.post("/accounts/signup/v1", {{"uuid", member.uuid},
                                                               {"locale", "en"},
                                                               {"os", "iOS7.000000"},
                                                               {"displayName", "Uploader"}});
            member.token = foundation::json::string(signedUp.json, "token");
            admin.post("/accounts/activate/v1", {{"uuid", member.uuid}, {"token", member.token}});
            members.push_back(member);
        }
        // The sink: reads each request whole (as the world's gate does) and answers.
        httplib::Server trivial;
        trivial.new_task_queue = [] { return new httplib::ThreadPool(kUploaders + 8); };
        trivial.Post("/timelines/post/v2",
                     [](const httplib::Request& request, httplib::Response& response) {
                         benchmark::DoNotOptimize(request.body.size());
                         response.set_content(R"({"status":1,"photo_id":1})", "application/json");
                     });
        trivial.Get("/no/such/path", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
        });
        const int sinkPort = trivial.bind_to_any_port("127.0.0.1");
        std::thread listening([&] { trivial.listen_after_bind(); });
        while (!trivial.is_running())
            std::this_thread::yield();
        resetPeak(service.pid());
        const double processorBefore = processorMs(service.pid());
        for (auto _ : state) {
            int ok = 0;
            world += uploadAtOnce(worldPort, service.ownerKey(), members, "/timelines/post/v2", ok);
            if (ok != kUploaders)
                state.SkipWithError("the world did not take every photo");
            sink += uploadAtOnce(sinkPort, service.ownerKey(), members, "/timelines/post/v2", ok);
            if (ok != kUploaders)
                state.SkipWithError("the sink did not answer every upload");
        }
        peak = peakResidentMB(service.pid());
        worldProcessor = processorMs(service.pid()) - processorBefore;
        trivial.stop();
        listening.join();
    }
    std::filesystem::remove_all(directory);
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["world_ms"] = world / n;
    state.counters["sink_ms"] = sink / n;
    state.counters["ratio"] = sink > 0 ? world / sink : 0;
    state.counters["world_peak_mb"] = peak;
    state.counters["world_cpu_ms"] = worldProcessor / n;
    state.counters["photo_mb"] = double(phonePhoto().size()) / (1024 * 1024);
}
BENCHMARK(BM_FiftyUploadsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
