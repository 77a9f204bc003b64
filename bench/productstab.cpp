/*
 * Times text paging, row measuring and scrolling over generated products that are the same on
 * every run. One text generator feeds both the paging benchmark and the product list; the list
 * then goes to the measuring benchmark and to the table's source. The measuring benchmark asks one
 * cell for every height in each iteration, while the source remembers a height after the first
 * request, so the scroll shows the cost with that memory in place. The two benchmarks that use
 * cells call device() before anything else.
 */
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "TableScrollBench.h"

#include "app/points/LRVHookItemCell.h"
#include "app/points/LRVHookProduct.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

// The limited-products tab's budgets: a seller's description of 2,000 characters cut into
// pages of four lines for the shop header, the row heights of a tab of 50 products from
// the measuring cell (what a table asks while it scrolls), and that tab scrolled a step at a
// time within a frame (16.7 ms) on one core, heights kept per product as the tab keeps them.
namespace {

using benchdevice::device;

// Starts at word number seed, which must not be negative, and cuts the text to exactly length
// bytes, even inside a word. Words repeat after 10 and line breaks after 17, so the pattern
// repeats only after 170 words. Seed 1 opens with "spring bouquet" and first breaks after the
// "for" at i = 17.
std::string description(std::size_t length, int seed) {
    static const char* words[] = {
        "flowers", "spring", "bouquet", "#season", "delivery", "https://shop.example/about",
        "tulips",  "for",    "you",     "and"};
    std::string text;
    for (int i = seed; text.size() < length; ++i)
        text += std::string(words[i % 10]) + (i % 17 == 0 ? "\n" : " ");
    text.resize(length);
    return text;
}

// Raising the seed in each iteration gives the label a text unlike the previous one, so a result
// kept for an unchanged text would not help. Making the text is inside the timing. The counter
// reports the last iteration's pages.
void BM_DescriptionPagesOf2000Characters(benchmark::State& state) {
    ui::Label label(ui::Rect(0, 0, 300, 66));
    label.setFont(graphics::Font::systemFont(12));
    label.setNumberOfLines(4);
    int run = 0;
    std::size_t pages = 0;
    for (auto _ : state) {
        label.setText(description(2000, ++run));
        pages = LRVUtilities::linesGroupForLinesCount(label, 4).size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_DescriptionPagesOf2000Characters)->Unit(benchmark::kMillisecond)->UseRealTime();

// Types alternate between 1 for even and 4 for odd products, and descriptions grow by 7 characters
// from 80 to 423, so the rows need differing heights.
std::vector<std::shared_ptr<LRVHookProduct>> fiftyProducts() {
    std::vector<std::shared_ptr<LRVHookProduct>> products;
    for (int i = 0; i < 50; ++i) {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        auto product = std::make_shared<LRVHookProduct>("p" + std::to_string(i), 9);
        LIRVANE_GCC12_STRING_BOUNDS_END
        product->setProductType(1 + i % 2 * 3);
        product->setProductName("Limited item " + std::to_string(i));
        product->setProductDescription(description(80 + i * 7, i));
        product->setAnnotation(std::string("One per member."));
        product->setEndDate(1798761600);
        product->setRequirePoint(30);
        products.push_back(product);
    }
    return products;
}

void BM_HeightsOf50Products(benchmark::State& state) {
    device();
    const auto products = fiftyProducts();
    auto cell = std::make_shared<LRVHookItemCell>(ui::TableViewCellStyle::Default, "sizing");
    // The cell is made directly and not loaded from a nib, so awakeFromNib is called by hand
    // before the first measurement.
    cell->awakeFromNib();
    double total = 0;
    for (auto _ : state) {
        for (const auto& product : products)
            total += cell->preferredHeightForHookProduct(product);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_HeightsOf50Products)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tab's rows as its data source gives them: a cell per product, its height measured once.
class TabSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    std::vector<std::shared_ptr<LRVHookProduct>> products = fiftyProducts();
    // Sized from products, so it must stay declared after it: members are initialised in
    // declaration order. Zero marks a row not yet measured.
    std::vector<double> heights = std::vector<double>(products.size(), 0);
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override {
        return static_cast<long>(products.size());
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& table, const ui::IndexPath& indexPath) override {
        auto cell = LRVUtilities::dequeueReusableCellWithClass<LRVHookItemCell>(table);
        cell->setHookProduct(products[indexPath.row], nullptr);
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                            const ui::IndexPath& indexPath) override {
        // A reference, so the measured value lands in heights: the first request for row 3 finds 0
        // and measures, later ones return the stored number. Nothing resets an entry, so a product
        // changed after that would keep its old height.
        double& height = heights[indexPath.row];
        if (height == 0)
            height = LRVUtilities::cellForQueryingHeightWithClass<LRVHookItemCell>(table)
                         ->preferredHeightForHookProduct(products[indexPath.row]);
        return height;
    }
};

void BM_ScrollATabOf50Products(benchmark::State& state) {
    device();
    LRVHookItemCell::registerNib();
    auto source = std::make_shared<TabSource>();
    auto table =
        std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 455), ui::TableViewStyle::Plain);
    // Must come before the table asks for rows, because the source dequeues its cells by this
    // class.
    LRVUtilities::registerTableViewCellClass<LRVHookItemCell>(*table);
    table->setDataSource(source);
    table->setDelegate(source);
    tablescrollbench::scrollFrames(state, *table);
}
BENCHMARK(BM_ScrollATabOf50Products)->Unit(benchmark::kMillisecond);

}  // namespace
