/*
 * Times single text operations of the foundation library with Google Benchmark. Each function does
 * its work inside the state loop, which is the timed part, and whatever precedes that loop is left
 * out of the figure. Results go through DoNotOptimize so that the compiler cannot drop the calls.
 * The UTF-16, hashtag and percent-encoding cases share one sample comment.
 */
#include <string>

#include <benchmark/benchmark.h>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Utf16.h"

namespace {

// Mixes one-byte and multi-byte UTF-8; the emoji takes four bytes here but two UTF-16 units, a
// surrogate pair.
const std::string kComment =
    "今日のカメラ #写真 #camera ＃夕焼け とても綺麗でした😀 @tanaka_taro さんありがとう！ #a1";

// Models read every timestamp with a formatter made for that one call.
void BM_ParseTimestampFreshFormatter(benchmark::State& state) {
    for (auto _ : state) {
        foundation::DateFormatter formatter = foundation::DateFormatter::gregorian();
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        formatter.setTimeZone(foundation::TimeZone::gmt());
        auto date = formatter.dateFromString("2026-01-02 03:04:05");
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_ParseTimestampFreshFormatter);

void BM_ParseTimestampSharedFormatter(benchmark::State& state) {
    // Built and configured before the loop, so the gap to the fresh-formatter figure is the cost
    // of creation and set-up.
    foundation::DateFormatter formatter = foundation::DateFormatter::gregorian();
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(foundation::TimeZone::gmt());
    for (auto _ : state) {
        auto date = formatter.dateFromString("2026-01-02 03:04:05");
        benchmark::DoNotOptimize(date);
    }
}
BENCHMARK(BM_ParseTimestampSharedFormatter);

void BM_FormatRequestPath(benchmark::State& state) {
    for (auto _ : state) {
        auto path = foundation::format("/hashtags/getPhotosByHashtag/v1/%1$@/%2$@?ts=%ld&q=%0.1g",
                                       123456789LL, "%23cat", 1767225600L, 0.9);
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_FormatRequestPath);

void BM_Utf16Length(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(foundation::utf16::length(kComment));
    // size() counts UTF-8 bytes, so throughput is per input byte, not per UTF-16 unit.
    state.SetBytesProcessed(state.iterations() * kComment.size());
}
BENCHMARK(BM_Utf16Length);

void BM_HashtagMatches(benchmark::State& state) {
    // Compiled once, outside the timing. Either hash sign may open a tag, and a space ends it:
    // kComment holds four, #写真, #camera, ＃夕焼け and #a1.
    auto hashtag =
        foundation::Regex::make("([#＃][\\p{L}\\p{M}\\p{N}]{1,128})", {.caseInsensitive = true});
    for (auto _ : state) {
        auto matches = hashtag->matches(kComment);
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_HashtagMatches);

void BM_PercentRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        auto decoded =
            foundation::percentEncoding::decoded(foundation::percentEncoding::urlEncoded(kComment));
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_PercentRoundTrip);

void BM_ParseURL(benchmark::State& state) {
    for (auto _ : state) {
        auto url = foundation::URL::parse(
            "lirvane://maillink/abcdef?id=1&targetId=2&productId=3&expire=4");
        // The result is dereferenced unchecked, so the literal must stay parseable.
        auto items = url->queryItems();
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_ParseURL);

void BM_LocalizedString(benchmark::State& state) {
    for (auto _ : state) {
        // One key throughout, so this measures repeated lookup.
        auto text = foundation::localizedString("SNS_CREATED_TIME_WEEKDAY_3");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LocalizedString);

}  // namespace
