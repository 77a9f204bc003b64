// The news tab's budgets: the heights of 200 mixed rows under 10 ms, and scrolling them a
// step at a time, table layout, the cells' set-up and drawing, within a frame (16.7 ms).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "TableScrollBench.h"

#include "app/news/NewsPorts.h"
#include "app/news/Notification.h"
#include "app/news/NotificationViewCell.h"
#include "app/news/NotificationViewController.h"
#include "app/shell/NewsPortAdapters.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace {

// Builds row i from i alone, so the same 200 rows come back on every run. The action follows i % 8
// and the post count i % 3, so their pairing repeats after 24 rows: row 9 gets action 12 with six
// posts, row 10 gets action 13 with one.
std::shared_ptr<Notification> item(int i) {
    static const int kActions[] = {0, 12, 13, 14, 6, 4, 8, 10};
    const int action = kActions[i % 8];
    Json posts = Json::array();
    // The step of 100 per row keeps post identifiers apart between rows, since a row has at most
    // six: row 9 holds 900 to 905, row 10 only 1000.
    for (int p = 0; p < (i % 3 == 0 ? 6 : 1); ++p)
        posts.push_back({{"identifier", 100 * i + p}, {"commentIdentifier", p}});
    return Notification::initWithDictionary(
        {{"notificationIdentifier", i},
         {"action", action},
         {"created", "2026-01-01 00:00:00"},
         {"otherUsersCount", i % 4},
         {"postsCount", posts.size()},
         {"user",
          {{"identifier", 10 + i % 7},
           {"displayName", "Member " + std::to_string(i)},
           {"fbName", "Facebook name " + std::to_string(i)},
           {"follow", i % 2}}},
         {"targetUser", {{"identifier", 3}, {"displayName", "Someone"}}},
         {"incentive",
          {{"identifier", 1 + i % 9}, {"incentiveType", i % 2}, {"displayName", "Sky"}}},
         {"targetPosts", posts}});
}

std::vector<std::shared_ptr<Notification>> items() {
    std::vector<std::shared_ptr<Notification>> list;
    for (int i = 0; i < 200; ++i)
        list.push_back(item(i));
    return list;
}

// The rows and the controller are made before the loop, so an iteration times just the 200 height
// calls. DoNotOptimize keeps the sum in use; without it the compiler could drop work whose result
// nobody reads.
void BM_TwoHundredRowHeights(benchmark::State& state) {
    auto screen = std::make_shared<NotificationViewController>(NewsPortAdapters::make());
    const auto list = items();
    for (auto _ : state) {
        double total = 0;
        for (const auto& row : list)
            total += screen->heightForNotification(*row);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TwoHundredRowHeights)->Unit(benchmark::kMillisecond);

class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<Notification>> list = items();
    std::shared_ptr<NotificationViewController> screen =
        std::make_shared<NotificationViewController>(NewsPortAdapters::make());
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(list.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        // The cast gives null for another cell type and its result is used unchecked, so "Cell"
        // must stay registered with a NotificationViewCell. A dequeued cell may have shown another
        // row, hence setNotification on every request.
        auto cell = std::dynamic_pointer_cast<NotificationViewCell>(
            table.dequeueReusableCellWithIdentifier("Cell", indexPath));
        cell->setNotification(list[indexPath.row], 1, indexPath);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView&,
                                            const ui::IndexPath& indexPath) override {
        return screen->heightForNotification(*list[indexPath.row]);
    }
};

void BM_ScrollTwoHundredRows(benchmark::State& state) {
    auto source = std::make_shared<Source>();
    auto table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 455), ui::TableViewStyle::Plain);
    // The identifier must match the one the source dequeues, and be known before the table asks
    // for rows. The picture port is taken once, at registration, and passed to each cell the
    // lambda makes.
    table->registerPrototype("Cell", [pictures = NewsPortAdapters::make().pictures] {
        return std::make_shared<NotificationViewCell>(ui::TableViewCellStyle::Default, "Cell",
                                                      pictures);
    });
    table->setDataSource(source);
    table->setDelegate(source);
    tablescrollbench::scrollFrames(state, *table);
}
BENCHMARK(BM_ScrollTwoHundredRows)->Unit(benchmark::kMillisecond);

}  // namespace
