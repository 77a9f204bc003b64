// Hostile inputs of the shapes that used to take quadratic time or memory: each is
// measured at two sizes (10,000 and 20,000 items), which should cost about twice as much
// as each other, never four times.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/support/NSString+Mustache.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Context.h"
#include "platform/media/AddressBook.h"
#include "platform/ui/WebDocument.h"

namespace {

std::string marker(int key) {
    return "<-{{->id" + std::to_string(key) + "<-}}->";
}

void BM_HashtagsOfManyTags(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "é#t" + std::to_string(i) + " ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(LRVHastag::hastags(text));
        benchmark::DoNotOptimize(LRVHastag::hashtagAtRange(text, {text.size(), 0}));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashtagsOfManyTags)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_HashtagLinksOfManyTags(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "#t" + std::to_string(i) + " ";
    for (auto _ : state) {
        graphics::AttributedString attributed(text);
        NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(attributed, text);
        benchmark::DoNotOptimize(attributed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashtagLinksOfManyTags)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MentionsOfManyMarkers(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "é " + marker(i % 100);
    std::vector<std::string> names, keys;
    Json context = Json::object();
    for (int i = 0; i < 100; ++i) {
        names.push_back("name" + std::to_string(i));
        keys.push_back("id" + std::to_string(i));
        context[keys.back()] = names.back();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Mustache::getStringFromMustacheWithKeyData(text, names, keys));
        benchmark::DoNotOptimize(Mustache::getAllRangesWithUserInfo(text, context));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MentionsOfManyMarkers)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WebPageOfManyLinks(benchmark::State& state) {
    std::string html = "<p>";
    for (int i = 0; i < state.range(0); ++i)
        html += "<a href=\"/l" + std::to_string(i) + "\">w" + std::to_string(i) + "</a> ";
    html += "</p>";
    // Drawn into a small picture: the text library lays out and draws each block whole.
    graphics::Context context(graphics::Size{320, 480}, true, 1);
    for (auto _ : state) {
        ui::WebDocument document = ui::WebDocument::parse(html);
        document.layout(320 + double(state.iterations() % 7));  // never a cached layout
        auto rect = document.linkRect(document.links().size() - 1);
        benchmark::DoNotOptimize(document.linkAt({rect->x() + 1, rect->y() + 1}));
        document.draw(context);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WebPageOfManyLinks)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WebPageNestedDeep(benchmark::State& state) {
    std::string html;
    for (int i = 0; i < state.range(0); ++i)
        html += "<div>";
    html += "deep";
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::WebDocument::parse(html));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WebPageNestedDeep)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_VCardOfManySoftBreaks(benchmark::State& state) {
    std::string card = "BEGIN:VCARD\r\nEMAIL;ENCODING=QUOTED-PRINTABLE:";
    for (int i = 0; i < state.range(0); ++i)
        card += "a=\r\n";
    card += "@x\r\nEND:VCARD\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(media::AddressBook::parseVCards(card));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VCardOfManySoftBreaks)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_JsonNestedTooDeeply(benchmark::State& state) {
    const std::string text = std::string(std::size_t(state.range(0)), '[') +
                             std::string(std::size_t(state.range(0)), ']');
    for (auto _ : state)
        benchmark::DoNotOptimize(foundation::json::parse(text));
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_JsonNestedTooDeeply)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
