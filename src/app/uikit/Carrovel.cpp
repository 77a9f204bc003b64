/*
 * Runs an endless pager on a scroll view that is one page long, with the neighbours drawn outside
 * its bounds. Adding pages lays them out around a home position, and completeAddPage() turns the
 * array so that the first page is on view. After a move, scrollViewDidEndDecelerating() updates
 * the logical index, rotates the array and jumps back to the home offset; the previous and next
 * calls reach it through a timer. The steps share _lastPageIndex, the home position, and
 * shownPosition_, the position from which the next move is counted.
 */
#include "app/uikit/Carrovel.h"

#include <algorithm>
#include <cmath>

#include "app/uikit/CarrovelDelegate.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/ScrollView.h"

// The inner scroll view's delegate: forwards to the pager, which owns it.
class Carrovel::InnerDelegate : public ui::ScrollViewDelegate {
  public:
    explicit InnerDelegate(Carrovel* owner) : owner_(owner) {}
    void scrollViewWillBeginDragging(ui::ScrollView& s) override {
        owner_->scrollViewWillBeginDragging(s);
    }
    void scrollViewDidScroll(ui::ScrollView& s) override { owner_->scrollViewDidScroll(s); }
    void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override {
        owner_->scrollViewDidEndDragging(s, decelerate);
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView& s) override {
        owner_->scrollViewWillBeginDecelerating(s);
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
        owner_->scrollViewDidEndDecelerating(s);
    }

  private:
    // Not owning: the pager holds this object, and its destructor detaches it from the scroll
    // view.
    Carrovel* owner_;
};

Carrovel::Carrovel(const graphics::Rect& frame) : ui::View(frame) {
    _currentPageIndex = 0;
    setUserInteractionEnabled(true);
    setClipsToBounds(true);
    _innerScrollView = std::make_shared<ui::ScrollView>(frame);
    innerDelegate_ = std::make_shared<InnerDelegate>(this);
    _innerScrollView->setDelegate(innerDelegate_);
    _innerScrollView->setBackgroundColor(graphics::Color::clear());
    // The scroll view is just one page long, so the neighbours can peek in only if it does not
    // clip; the pager itself clips at its own edges.
    _innerScrollView->setClipsToBounds(false);
    _innerScrollView->setPagingEnabled(true);
    _innerScrollView->setScrollEnabled(true);
    _innerScrollView->setShowsHorizontalScrollIndicator(false);
    _innerScrollView->setShowsVerticalScrollIndicator(false);
    _scrollDirection = 0;
    addSubview(_innerScrollView);
    _pageSize = frame.size;
}

Carrovel::~Carrovel() {
    // The scroll view may outlive the pager in someone's hands; it must not call back.
    _innerScrollView->setDelegate(nullptr);
}

// Touches inside the pager go to the scroll view, even beside its frame where a neighbour peeks
// in. The pages themselves are therefore not returned as the touched view.
std::shared_ptr<ui::View> Carrovel::hitTest(ui::Point point, const ui::Event* withEvent) {
    if (ui::View::hitTest(point, withEvent))
        return _innerScrollView;
    return nullptr;
}

// Lays out afresh and returns to the home offset, so the adding has to be finished before
// completeAddPage() sets the starting page.
void Carrovel::addPageView(const std::shared_ptr<ui::View>& view) {
    _pageViews.push_back(view);
    layoutPages();
}

void Carrovel::removePageView(const std::shared_ptr<ui::View>& view) {
    if (_pageViews.empty())
        return;
    auto it = std::find(_pageViews.begin(), _pageViews.end(), view);
    if (it != _pageViews.end()) {
        _pageViews.erase(it);
        view->removeFromSuperview();
    }
    layoutPages();
}

double Carrovel::innerLength() const {
    ui::Rect f = _innerScrollView->frame();
    return horizontal() ? f.width() : f.height();
}

double Carrovel::offsetAlongAxis() const {
    ui::Point offset = _innerScrollView->contentOffset();
    return horizontal() ? offset.x : offset.y;
}

// Places the pages by their order in the array. With a length of 200, the page at index 2 is
// centred at 2 * 200 + 100 = 500. Pass add as false after a rotation, when the pages are already
// in the scroll view.
void Carrovel::centrePages(bool add) {
    const double length = innerLength();
    // Across the axis the scroll view starts at 0 in the pager, so its centre there also holds in
    // content coordinates.
    const ui::Point across = _innerScrollView->center();
    for (std::size_t i = 0; i < _pageViews.size(); ++i) {
        double along = double(i) * length + length / 2;
        _pageViews[i]->setCenter(horizontal() ? ui::Point{along, across.y}
                                              : ui::Point{across.x, along});
        if (add)
            _innerScrollView->addSubview(_pageViews[i]);
    }
}

// Call this again after changing the page size or direction, since those setters only store the
// value. Along the axis the scroll view gets the page size, which makes one paging step equal to
// one page.
void Carrovel::layoutPages() {
    const ui::Rect b = bounds();
    if (horizontal()) {
        _innerScrollView->setFrame(
            {(b.width() - _pageSize.width) / 2, 0, _pageSize.width, b.height()});
    } else {
        _innerScrollView->setFrame(
            {0, (b.height() - _pageSize.height) / 2, b.width(), _pageSize.height});
    }
    const ui::Rect inner = _innerScrollView->frame();
    const double count = double(_pageViews.size());
    _innerScrollView->setContentSize(horizontal()
                                         ? ui::Size{count * inner.width(), inner.height()}
                                         : ui::Size{inner.width(), count * inner.height()});
    centrePages(true);
    // Home is the middle, which leaves pages on both sides to scroll to: index 2 of 5 pages, index
    // 2 of 4.
    _lastPageIndex = long(_pageViews.size() / 2);
    shownPosition_ = _lastPageIndex;
    double home = double(_lastPageIndex) * (horizontal() ? _pageSize.width : _pageSize.height);
    _innerScrollView->setContentOffset(horizontal() ? ui::Point{home, 0} : ui::Point{0, home});
}

void Carrovel::completeAddPage() {
    if (_pageViews.empty())
        return;
    // Puts the first page one before home. With 5 pages home is 2 and moves is 4, so 0 1 2 3 4
    // becomes 4 0 1 2 3; scrolling back one then shows index 1, which is page 0.
    std::size_t moves = (_pageViews.size() + 1) / 2 + 1;
    for (std::size_t i = 0; i < moves; ++i)
        std::rotate(_pageViews.begin(), _pageViews.begin() + 1, _pageViews.end());
    centrePages(false);
    scrollToDirection(1, false);
    shownPosition_ = _lastPageIndex - 1;
}

void Carrovel::scrollToPreviousPage() {
    scrollToDirection(1, true);
    // The timer must not keep the pager alive, and it does nothing if the pager has gone by then.
    std::weak_ptr<Carrovel> weak = self<Carrovel>();
    // The settling step is called by hand, after a delay that leaves the animation time to run.
    foundation::dispatch::after(0.5, [weak] {
        if (auto pager = weak.lock())
            pager->scrollViewDidEndDecelerating(*pager->_innerScrollView);
    });
}

void Carrovel::scrollToNextPage() {
    scrollToDirection(-1, true);
    std::weak_ptr<Carrovel> weak = self<Carrovel>();
    foundation::dispatch::after(0.5, [weak] {
        if (auto pager = weak.lock())
            pager->scrollViewDidEndDecelerating(*pager->_innerScrollView);
    });
}

void Carrovel::scrollToDirection(long n, bool animated) {
    const double length = innerLength();
    if (length <= 0)
        return;
    const double offset = offsetAlongAxis();
    // An offset that is not a whole number of pages means that a scroll is still running, and a
    // target counted from it would fall between two pages.
    if (std::fmod(offset, length) != 0)
        return;
    const ui::Rect inner = _innerScrollView->frame();
    // The sign is reversed: a positive n lowers the offset. From offset 400 with length 200, n = 1
    // leads to 200 and n = -1 to 600.
    const double target = offset - double(n) * length;
    ui::Rect visible = horizontal() ? ui::Rect(target, 0, inner.width(), inner.height())
                                    : ui::Rect(0, target, inner.width(), inner.height());
    _innerScrollView->scrollRectToVisible(visible, animated);
}

void Carrovel::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    if (auto d = delegate())
        d->pagingViewWillBeginDragging(*this, scrollView);
}

void Carrovel::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto d = delegate())
        d->pagingViewDidScroll(*this, scrollView);
}

void Carrovel::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (auto d = delegate())
        d->pagingViewDidEndDragging(*this, scrollView);
}

void Carrovel::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    if (auto d = delegate())
        d->pagingViewWillBeginDecelerating(*this, scrollView);
}

// Settles a finished move. The visible page is brought to the home position by rotating the array
// and shifting the offset by the same number of pages, so the picture on screen stays the same.
void Carrovel::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double length = innerLength();
    if (length <= 0 || _pageViews.empty())
        return;
    const long count = long(_pageViews.size());
    const long c = long(offsetAlongAxis() / length);
    // The index counts from the page that was shown, so that the first move after
    // completing (which lands on the home position) counts too.
    const long moved = c - shownPosition_;
    // The first step forward after completeAddPage() ends exactly at home. It changes the index
    // but needs no rotation, and the delegate is not told of it.
    const bool report = c != _lastPageIndex;
    // Adding count before the second remainder keeps the result from being negative: with 5 pages,
    // one step back from 0 gives -1, then 4.
    if (delegate())
        _currentPageIndex = ((_currentPageIndex + moved) % count + count) % count;
    shownPosition_ = _lastPageIndex;
    if (!report)
        return;
    // Positive when the scroll went towards higher positions. At home 2, ending at 3 gives 1 and
    // one rotation to the left; ending at 0 gives -2 and two rotations to the right.
    const long d = c - _lastPageIndex;
    for (long i = 0; i < std::abs(d); ++i) {
        if (d > 0)
            std::rotate(_pageViews.begin(), _pageViews.begin() + 1, _pageViews.end());
        else
            std::rotate(_pageViews.rbegin(), _pageViews.rbegin() + 1, _pageViews.rend());
    }
    centrePages(false);
    // Without animation, so that the jump back is not seen; from position 3 with d = 1 it returns
    // to 2.
    scrollToDirection(d, false);
    _lastPageIndex = std::min(_lastPageIndex, count - 1);
    if (auto delegate = this->delegate())
        delegate->pagingViewDidEndDecelerating(*this, scrollView, _currentPageIndex);
}
