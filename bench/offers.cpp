// The point offers screen's budget: a list of 300 offers (one in five with its description
// opened) scrolled a step at a time, with heights from the measuring cell, the table's
// layout, the cells' set-up and their drawing, within a frame (16.7 ms) on one core.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "TableScrollBench.h"

#include "app/points/LRVPointItem.h"
#include "app/points/LRVRewardPointItemCell.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace {

using benchdevice::device;

// Category, description length and the app fields all follow i % 6, so they move together: offers
// of category 0 have the shortest description, those of 117 five extra sentences.
std::vector<std::shared_ptr<LRVPointItem>> offers(int count) {
    static const int kCategories[] = {0, 101, 105, 106, 111, 117};
    std::vector<std::shared_ptr<LRVPointItem>> list;
    for (int i = 0; i < count; ++i) {
        std::string description = "Complete this offer to earn points.";
        for (int n = 0; n < i % 6; ++n)
            description += " Come back to this screen when it is done and collect them.";
        // The status tests i % 7 first, so that wins where both match: offer 35 gets 1, offer 5
        // gets 4 and offer 1 gets 0. The points run from 10 to 209 and start again at offer 200.
        Json item = {{"pointGrantId", "offer-" + std::to_string(i)},
                     {"pointGrantType", kCategories[i % 6]},
                     {"name", "Offer number " + std::to_string(i)},
                     {"description", description},
                     {"tagline", "For a limited time"},
                     {"getPoint", 10 + i % 200},
                     {"pointGetStatus", i % 7 == 0 ? 1 : (i % 5 == 0 ? 4 : 0)},
                     {"expireDate", 1798761600},
                     {"url", "https://offers.example/" + std::to_string(i)}};
        if (i % 6 == 0) {
            item["appStoreId"] = std::to_string(900000000 + i);
            item["urlScheme"] = "offer" + std::to_string(i) + "://";
        }
        list.push_back(LRVPointItem::initWithDictionary(item));
    }
    return list;
}

// The screen's offer section, as its data source gives it.
class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<LRVPointItem>> list = offers(300);
    // Opens rows 2, 7, 12 and so on, 60 of the 300. As 5 and 6 share no factor, the opened rows
    // meet all six description lengths within 30 rows. Cell set-up and height both ask here, so a
    // row is measured in the state it is shown in.
    static bool isOpen(long row) { return row % 5 == 2; }
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(list.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        auto cell = std::dynamic_pointer_cast<LRVRewardPointItemCell>(
            table.dequeueReusableCellWithIdentifier(LRVRewardPointItemCell::kIdentifier,
                                                    indexPath));
        cell->setPointItem(list[indexPath.row], indexPath, isOpen(indexPath.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                            const ui::IndexPath& indexPath) override {
        // The lambda is the helper's way to make a measuring cell of the right class; another
        // class would turn the cast to null. No height is kept in this source, so every request
        // asks the measuring cell again and that cost counts towards the scrolling.
        auto measure =
            std::dynamic_pointer_cast<LRVRewardPointItemCell>(LRVUtilities::cellForQueryingHeight(
                table, LRVUtilities::className<LRVRewardPointItemCell>(), {},
                [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
                    return std::make_shared<LRVRewardPointItemCell>(
                        ui::TableViewCellStyle::Default, identifier, PointsPortAdapters::make());
                }));
        return measure->heightForCellWithPointItem(list[indexPath.row], isOpen(indexPath.row));
    }
};

void BM_ScrollThreeHundredOffers(benchmark::State& state) {
    // The order matters: the device first, then the cell's nib, so that nibWithName can find it by
    // name, then the table's own registration under the identifier the source dequeues, before the
    // table has a source to ask for rows.
    device();
    LRVRewardPointItemCell::registerNib(PointsPortAdapters::make());
    auto source = std::make_shared<Source>();
    auto table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 504), ui::TableViewStyle::Plain);
    table->registerNib(ui::Nib::nibWithName(LRVRewardPointItemCell::kIdentifier),
                       LRVRewardPointItemCell::kIdentifier);
    table->setDataSource(source);
    table->setDelegate(source);
    tablescrollbench::scrollFrames(state, *table);
}
BENCHMARK(BM_ScrollThreeHundredOffers)->Unit(benchmark::kMillisecond);

}  // namespace
