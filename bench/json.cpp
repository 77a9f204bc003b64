#include <benchmark/benchmark.h>

#include "platform/foundation/Json.h"

namespace {

std::string samplePosts(int count) {
    Json posts = Json::array();
    for (int i = 0; i < count; ++i) {
        posts.push_back({{"id", i},
                         {"text", "a #cat and \xef\xbc\x83\xe7\x8c\xab #dog!"},
                         {"created", "2026-01-02 03:04:05"},
                         {"likeCount", "12"},
                         {"myLike", true},
                         {"user", {{"id", 7}, {"name", "someone"}, {"iconUrl", nullptr}}}});
    }
    return Json{{"status", 1}, {"posts", posts}}.dump();
}

void BM_ParseTimelinePage(benchmark::State& state) {
    const std::string text = samplePosts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto value = foundation::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseTimelinePage)->Arg(10)->Arg(100);

void BM_LenientReads(benchmark::State& state) {
    Json post = {{"id", "123"}, {"likeCount", 4}, {"myLike", "1"}, {"text", nullptr}};
    for (auto _ : state) {
        auto id = foundation::json::integer(post, "id");
        auto likes = foundation::json::number(post, "likeCount");
        auto liked = foundation::json::boolean(post, "myLike");
        auto text = foundation::json::optionalString(post, "text");
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(likes);
        benchmark::DoNotOptimize(liked);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LenientReads);

}  // namespace
