// The timeline's budgets: a post row's height once its text is in the text-measure cache
// (display text included) under 20 µs on one core, and scrolling 200 posts a screen at a
// time, table layout plus the cells' set-up, within a frame (16.7 ms).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/service/Post.h"
#include "app/timeline/TimelineViewCell.h"
#include "platform/display/Renderer.h"
#include "platform/graphics/Context.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace {

std::shared_ptr<Post> post(int i) {
    Json json = {
        {"identifier", 1000 + i},
        {"user", {{"identifier", 10 + i % 7}, {"displayName", "Member " + std::to_string(i)}}},
        {"viewCount", 1234 * i},
        {"likeCount", i % 5},
        {"commentsCount", i % 9}};
    if (i % 3 == 0) {
        json["mentionText"] = "with <-{{->id" + std::to_string(10 + i % 7) +
                              "<-}}-> at the park #spring #walk " + std::to_string(i);
        json["mentionUsers"] =
            Json::array({{{"identifier", 10 + i % 7}, {"displayName", "Friend"}}});
    } else {
        json["text"] = "A quiet morning by the river, photo " + std::to_string(i) +
                       " #morning http://example.com/" + std::to_string(i);
    }
    return Post::initWithDictionary(json);
}

void BM_PostRowHeight(benchmark::State& state) {
    auto cell = std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->awakeFromNib();
    std::vector<std::shared_ptr<Post>> posts;
    for (int i = 0; i < 64; ++i)
        posts.push_back(post(i));
    for (const auto& p : posts)
        cell->heightForPost(*p);  // warms the text-measure cache
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cell->heightForPost(*posts[i++ % posts.size()]));
    }
}
BENCHMARK(BM_PostRowHeight)->Unit(benchmark::kMicrosecond);

class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<Post>> posts;
    std::shared_ptr<TimelineViewCell> measure =
        std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell");
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(posts.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        auto cell = std::dynamic_pointer_cast<TimelineViewCell>(
            table.dequeueReusableCellWithIdentifier("Cell", indexPath));
        cell->setPost(posts[indexPath.row], indexPath, true);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&,
                                            const ui::IndexPath& indexPath) override {
        return measure->heightForPost(*posts[indexPath.row]);
    }
};

void BM_ScrollTwoHundredPosts(benchmark::State& state) {
    auto source = std::make_shared<Source>();
    for (int i = 0; i < 200; ++i)
        source->posts.push_back(post(i));
    auto table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 504), ui::TableViewStyle::Plain);
    table->registerPrototype("Cell", [] {
        return std::make_shared<TimelineViewCell>(ui::TableViewCellStyle::Default, "Cell");
    });
    table->setDataSource(source);
    table->setDelegate(source);
    table->reloadData();
    table->layoutIfNeeded();
    display::Renderer renderer;
    double offset = 0;
    for (auto _ : state) {
        // One frame: a step of the scroll, the layout and the drawing of what shows.
        offset += 40;
        if (offset > table->contentSize().height - 504)
            offset = 0;
        table->setContentOffset({0, offset});
        table->layoutIfNeeded();
        graphics::Context context({320, 504}, true, 2);
        renderer.draw(context, *table);
    }
}
BENCHMARK(BM_ScrollTwoHundredPosts)->Unit(benchmark::kMillisecond);

}  // namespace
