// The local service answering a timeline page of 10 posts (each with its author, mentions
// and newest comments) to 8 clients at once, over loopback HTTP with kept-alive
// connections. Budget: under 2 ms at the median.
// Seeding the world to try on a first start, pictures and all. Budget: under 250 ms.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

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

}  // namespace
