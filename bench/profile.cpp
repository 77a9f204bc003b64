// The profile's budgets: a post row's height, its text already in the text-measure cache,
// under 20 µs on one core; and a profile timeline of 200 posts scrolled a step a frame,
// table layout, the cells' set-up and the drawing of what shows, within a frame (16.7 ms).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVProfileTimelineLegacyDataSource.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/LRVProfileTableViewDataSourceOwner.h"
#include "platform/display/Renderer.h"
#include "platform/graphics/Context.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kScreenHeight = 504;

std::shared_ptr<Post> post(int i) {
    Json json = {
        {"identifier", 5000 - i}, {"user", {{"identifier", 42}, {"displayName", "Ann Example"}}},
        {"viewCount", 321 * i},   {"likeCount", i % 6},
        {"commentsCount", i % 4}, {"photos", Json::array({"", ""})}};
    if (i % 3 == 0) {
        json["mentionText"] = "with <-{{->id" + std::to_string(10 + i % 7) +
                              "<-}}-> on the north coast #sea #harbour " + std::to_string(i);
        json["mentionUsers"] =
            Json::array({{{"identifier", 10 + i % 7}, {"displayName", "Friend"}}});
    } else if (i % 3 == 1) {
        json["text"] = "Boats coming in at dawn, picture " + std::to_string(i) +
                       " #morning http://example.com/" + std::to_string(i);
    }
    return Post::initWithDictionary(json);
}

void BM_ProfilePostRowHeight(benchmark::State& state) {
    std::vector<std::shared_ptr<Post>> posts;
    for (int i = 0; i < 64; ++i)
        posts.push_back(post(i));
    for (const auto& p : posts)
        LRVPostViewCell::heightForPost(*p, 300);  // warms the text-measure cache
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LRVPostViewCell::heightForPost(*posts[i++ % posts.size()], 300));
}
BENCHMARK(BM_ProfilePostRowHeight)->Unit(benchmark::kMicrosecond);

// The profile screen's part: it answers the table and a screen for the current source and
// takes row heights from it.
struct Owner : LRVProfileTableViewDataSourceOwner, ui::TableViewDelegate {
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(
        ui::Rect(0, 0, 320, kScreenHeight), ui::TableViewStyle::Plain);
    std::shared_ptr<LRVProfileTimelineLegacyDataSource> source;
    std::shared_ptr<ui::ViewController> viewControllerForDataSource(
        const LRVBaseProfileTableViewDataSource*) override {
        return screen;
    }
    std::shared_ptr<ui::TableView> tableViewForDataSource(
        const LRVBaseProfileTableViewDataSource*) override {
        return table;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&,
                                            const ui::IndexPath& indexPath) override {
        return source->heightForCellAtIndex(static_cast<unsigned long>(indexPath.row));
    }
};

void BM_ProfileScrollTwoHundredPosts(benchmark::State& state) {
    auto owner = std::make_shared<Owner>();
    auto user = User::initWithDictionary({{"identifier", 42}, {"displayName", "Ann Example"}});
    owner->source = LRVBaseProfileTableViewDataSource::cachedDataSourceWithUser<
        LRVProfileTimelineLegacyDataSource>(user, owner, *owner->table, [] {
        return std::make_shared<LRVProfileTimelineLegacyDataSource>(ProfilePortAdapters::make());
    });
    LRVProfileTimelineDataSource::Posts posts;
    for (int i = 0; i < 200; ++i)
        posts.push_back(post(i));
    owner->source->setPosts(std::move(posts));
    auto& table = *owner->table;
    table.setDataSource(owner->source);
    table.setDelegate(owner);
    table.reloadData();
    table.layoutIfNeeded();
    display::Renderer renderer;
    double offset = 0;
    for (auto _ : state) {
        // One frame: a step of the scroll, the layout and the drawing of what shows.
        offset += 40;
        if (offset > table.contentSize().height - kScreenHeight)
            offset = 0;
        table.setContentOffset({0, offset});
        table.layoutIfNeeded();
        graphics::Context context({320, kScreenHeight}, true, 2);
        renderer.draw(context, table);
    }
    state.counters["rows_shown"] = static_cast<double>(table.visibleCells().size());
}
BENCHMARK(BM_ProfileScrollTwoHundredPosts)->Unit(benchmark::kMillisecond);

}  // namespace
