#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVShopManager.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"

// The shop's budgets: the questionnaire's name check, which runs on every keystroke on the
// main thread (40 UTF-16 units), and a full reload of three pages of 100 products with the
// archive written at the end.
namespace {

namespace fs = std::filesystem;

using benchdevice::device;

void BM_NameCheck40Units(benchmark::State& state) {
    // 20 kanji and 20 accented Latin letters: no forbidden string, so every entry is tried.
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += "山é";
    for (auto _ : state)
        benchmark::DoNotOptimize(LRVGRIDSurveyAnswers::checkNameContainsValidCharacters(name));
}
BENCHMARK(BM_NameCheck40Units);

Json pageOf(int page, int generation) {
    Json items = Json::array();
    for (int i = 0; i < 100; ++i) {
        int n = page * 100 + i;
        items.push_back(
            {{"productId", "product-" + std::to_string(n)},
             {"productType", 1 + (n % 3 == 1   ? 3
                                  : n % 3 == 2 ? 5
                                               : 0)},
             {"name", "Product " + std::to_string(n)},
             {"description", "A limited product of the shop, number " + std::to_string(n) + "."},
             {"tagline", "Only this month"},
             {"image", "https://shop.example/images/" + std::to_string(n) + ".jpg"},
             {"imageThumbnail", "https://shop.example/thumbs/" + std::to_string(n) + ".jpg"},
             {"startDate", "2026-01-01T00:00:00Z"},
             {"endDate", "2026-02-01T00:00:00Z"},
             {"sortNo", n},
             {"requirePoint", 100 + generation},
             {"requireAppVersion", "2.5.0"}});
    }
    return {{"status", 1}, {"productItems", items}, {"hasNext", page < 2 ? 1 : 0}};
}

void BM_ReloadThreePagesOf100(benchmark::State& state) {
    device();
    auto& manager = LRVShopManager::sharedInstance();
    Json pages[2][3];
    for (int g = 0; g < 2; ++g) {
        for (int p = 0; p < 3; ++p)
            pages[g][p] = pageOf(p, g);
    }
    int generation = 0;
    for (auto _ : state) {
        std::set<LRVShopManager::Product> listed;
        for (int p = 0; p < 3; ++p) {
            LRVShopManager::updateRewardPointWithJSONResponce(pages[generation][p]);
            manager.updateProductsWithJSONResponse(pages[generation][p], 42, listed,
                                                   [](const foundation::Error&) {});
        }
        benchmark::DoNotOptimize(manager.saveArchive());
        generation ^= 1;  // every product changes on every reload
    }
}
BENCHMARK(BM_ReloadThreePagesOf100)->Unit(benchmark::kMillisecond);

}  // namespace
