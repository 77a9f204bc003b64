#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

class CarrovelDelegate;
namespace ui {
class ScrollView;
}

// An endless pager: equally sized pages in a row (or column) that the user swipes through
// in either direction without end, the neighbours peeking in at the sides. The page shown
// sits at the home position (the middle of the array); after each move the pages rotate
// so that it is there again. Build it with addPageView() calls and one completeAddPage().
class Carrovel : public ui::View {
  public:
    explicit Carrovel(const graphics::Rect& frame);
    ~Carrovel() override;

    // A swipe anywhere on the pager (a peeking neighbour too) moves the pages.
    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* withEvent) override;

    void addPageView(const std::shared_ptr<ui::View>& view);
    // Takes the page out of the list (and out of the pager).
    void removePageView(const std::shared_ptr<ui::View>& view);
    void completeAddPage();
    void scrollToPreviousPage();
    void scrollToNextPage();
    void layoutPages();
    // Moves n pages back (1 previous, -1 next); refused while a move is under way.
    void scrollToDirection(long n, bool animated);

    // The inner scroll view's moves.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView);
    void scrollViewDidScroll(ui::ScrollView& scrollView);
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate);
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView);
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView);

    graphics::Size pageSize() const { return _pageSize; }
    void setPageSize(graphics::Size size) { _pageSize = size; }
    long scrollDirection() const { return _scrollDirection; }
    void setScrollDirection(long direction) { _scrollDirection = direction; }
    // The logical index of the page shown (0 = the first page added), kept while there is
    // a delegate.
    long currentPageIndex() const { return _currentPageIndex; }
    void setCurrentPageIndex(long index) { _currentPageIndex = index; }
    // Held weakly: a pager never keeps its delegate alive nor calls one that has gone.
    std::shared_ptr<CarrovelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CarrovelDelegate>& delegate) { delegate_ = delegate; }

    std::shared_ptr<ui::ScrollView> innerScrollView() const { return _innerScrollView; }
    const std::vector<std::shared_ptr<ui::View>>& pageViews() const { return _pageViews; }
    long homePageIndex() const { return _lastPageIndex; }

  private:
    class InnerDelegate;
    bool horizontal() const { return _scrollDirection == 0; }
    double innerLength() const;
    double offsetAlongAxis() const;
    void centrePages(bool add);

    std::shared_ptr<ui::ScrollView> _innerScrollView;
    std::shared_ptr<InnerDelegate> innerDelegate_;
    std::vector<std::shared_ptr<ui::View>> _pageViews;
    long _lastPageIndex = 0;
    long shownPosition_ = 0;  // the array index shown: home, or one before it once completed
    long _scrollDirection = 0;
    long _currentPageIndex = 0;
    std::weak_ptr<CarrovelDelegate> delegate_;
    graphics::Size _pageSize;
};
