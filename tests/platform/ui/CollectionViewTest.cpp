#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

using namespace ui;

namespace {

class Items : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
  public:
    std::vector<long> counts;
    std::vector<IndexPath> selected;
    std::optional<Size> bigFirst;
    long made = 0;
    long numberOfSectionsInCollectionView(CollectionView&) override {
        return static_cast<long>(counts.size());
    }
    long collectionViewNumberOfItemsInSection(CollectionView&, long section) override {
        return counts[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        CollectionView& view, const IndexPath& ip) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Cell", ip);
        cell->setTag(ip.section * 1000 + ip.row);
        return cell;
    }
    Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView& view,
                                                    CollectionViewFlowLayout& layout,
                                                    const IndexPath& ip) override {
        if (bigFirst && ip.row == 0)
            return *bigFirst;
        return CollectionViewDelegateFlowLayout::collectionViewLayoutSizeForItemAtIndexPath(
            view, layout, ip);
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override {
        selected.push_back(ip);
    }
};

class CollectionViewTest : public uitest::UiFixture {
  protected:
    void build(std::vector<long> counts) {
        window = std::make_shared<Window>(Rect(0, 0, 320, 480));
        layout = std::make_shared<CollectionViewFlowLayout>();
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(5);
        layout->setMinimumLineSpacing(10);
        layout->setSectionInset({10, 5, 20, 5});
        collection = std::make_shared<CollectionView>(Rect(0, 0, 320, 480), layout);
        items = std::make_shared<Items>();
        items->counts = std::move(counts);
        auto source = items;
        collection->registerPrototype("Cell", [source] {
            ++source->made;
            return std::make_shared<CollectionViewCell>();
        });
        collection->setDataSource(items);
        collection->setDelegate(items);
        window->addSubview(collection);
        collection->layoutIfNeeded();
    }
    Rect frameOf(IndexPath ip) { return collection->layoutAttributesForItemAtIndexPath(ip).frame; }

    std::shared_ptr<Window> window;
    std::shared_ptr<CollectionViewFlowLayout> layout;
    std::shared_ptr<CollectionView> collection;
    std::shared_ptr<Items> items;
};

TEST_F(CollectionViewTest, FlowLayoutPlacesItemsInLinesWithSpacingAndInsets) {
    build({7, 2});
    // Three of 100 fit in 310 with gaps of at least 5: full lines share the spare room.
    struct Case {
        IndexPath ip;
        Rect frame;
    };
    for (Case c :
         {Case{{0, 0}, Rect(5, 10, 100, 100)}, Case{{0, 1}, Rect(110, 10, 100, 100)},
          Case{{0, 2}, Rect(215, 10, 100, 100)}, Case{{0, 3}, Rect(5, 120, 100, 100)},
          Case{{0, 6}, Rect(5, 230, 100, 100)},
          // The next section starts below the bottom inset, at its own top inset.
          Case{{1, 0}, Rect(5, 330 + 20 + 10, 100, 100)}, Case{{1, 1}, Rect(110, 360, 100, 100)}}) {
        EXPECT_EQ(frameOf(c.ip), c.frame) << c.ip.toString();
    }
    EXPECT_EQ(collection->contentSize(), (Size{320, 360 + 100 + 20}));
}

TEST_F(CollectionViewTest, UnevenLinesSpreadTheirItemsAndCentreThemAcross) {
    build({4});
    layout->setItemSize({150, 50});
    items->bigFirst = Size{100, 80};
    collection->layoutIfNeeded();
    // 100 + 150 fit (+5); the third wraps. The short item sits in the middle of the tall line.
    EXPECT_EQ(frameOf({0, 0}), Rect(5, 10, 100, 80));
    EXPECT_EQ(frameOf({0, 1}), Rect(165, 25, 150, 50));
    EXPECT_EQ(frameOf({0, 2}), Rect(5, 100, 150, 50));
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndTheyAreReused) {
    build({300});
    EXPECT_EQ(collection->visibleCells().size(), 15u);  // five lines of three show in 480
    for (double y = 0; y < collection->maximumContentOffset().y; y += 70)
        collection->setContentOffset({0, y});
    EXPECT_LE(items->made, 21);
    EXPECT_LE(collection->numberOfLiveCells(), 21u);
    auto paths = collection->indexPathsForVisibleItems();
    EXPECT_EQ(paths.back(), (IndexPath{0, 299}));
    EXPECT_EQ(collection->cellForItemAtIndexPath(paths.back())->tag(), 299);
}

TEST_F(CollectionViewTest, ATapSelectsTheItemUnderIt) {
    build({9});
    window->tap({150, 150});
    EXPECT_EQ(items->selected, std::vector<IndexPath>{(IndexPath{0, 4})});
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 4})->isSelected());
    window->tap({108, 50});  // the gap between items
    EXPECT_EQ(items->selected.size(), 1u);
    collection->deselectItemAtIndexPath({0, 4}, true);
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, ScrollToItemAndHorizontalPaging) {
    build({60});
    collection->scrollToItemAtIndexPath({0, 30}, CollectionViewScrollPositionTop, false);
    EXPECT_EQ(collection->contentOffset().y, frameOf({0, 30}).y());
    collection->scrollToItemAtIndexPath({0, 30}, CollectionViewScrollPositionCenteredVertically,
                                        false);
    EXPECT_EQ(collection->contentOffset().y, RectGetMidY(frameOf({0, 30})) - 240);

    // A horizontal strip of full-width pages.
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setItemSize({320, 480});
    layout->setSectionInset({});
    layout->setMinimumLineSpacing(0);
    collection->setPagingEnabled(true);
    collection->setContentOffset({0, 0});
    collection->layoutIfNeeded();
    EXPECT_EQ(collection->contentSize(), (Size{320 * 60, 480}));
    EXPECT_EQ(frameOf({0, 2}), Rect(640, 0, 320, 480));
    collection->scrollToItemAtIndexPath({0, 2}, CollectionViewScrollPositionLeft, true);
    advance(1);
    EXPECT_EQ(collection->contentOffset().x, 640);
    EXPECT_EQ(collection->indexPathsForVisibleItems(), std::vector<IndexPath>{(IndexPath{0, 2})});
}

}  // namespace
