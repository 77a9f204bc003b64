/*
 * Drives a control that sits below a scroll view's content and asks its client for more when it is
 * pulled far enough into view. The owner forwards scrolling to tableViewScrolled, which switches
 * between the idle, pulling and releasing states by the pulled distance. tableViewReleased starts
 * loading when the distance suffices and enlarges the bottom inset. The owner must then call
 * tableViewReloadFinished, which takes that inset back and returns to idle. The scroll view and
 * the client are held weakly.
 */
#include "platform/ui/BottomPullToRefreshManager.h"

#include <algorithm>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

BottomPullToRefreshManager::BottomPullToRefreshManager(
    double viewHeight, const std::shared_ptr<ScrollView>& scrollView,
    const std::shared_ptr<BottomPullToRefreshManagerClient>& client, std::string pullMessage,
    std::string releaseMessage, std::string loadingMessage)
    : height_(viewHeight),
      scrollView_(scrollView),
      client_(client),
      pullMessage_(std::move(pullMessage)),
      releaseMessage_(std::move(releaseMessage)),
      loadingMessage_(std::move(loadingMessage)) {
    double width = scrollView ? scrollView->bounds().width() : 320;
    view_ = std::make_shared<View>(Rect(0, 0, width, viewHeight));
    view_->setBackgroundColor(std::nullopt);
    view_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    label_ = std::make_shared<Label>(Rect(0, 0, width, viewHeight));
    label_->setTextAlignment(TextAlignment::Center);
    label_->setBackgroundColor(std::nullopt);
    label_->setTextColor(graphics::Color::darkGray());
    label_->setFont(graphics::Font::systemFont(13));
    label_->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    view_->addSubview(label_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    spinner_->setCenter({30, viewHeight / 2});
    view_->addSubview(spinner_);
    if (scrollView)
        scrollView->addSubview(view_);
    // Comes after the label and spinner are created, since setState writes to both.
    setState(BottomPullState::Idle);
    relocatePullToRefreshView();
}

BottomPullToRefreshManager::~BottomPullToRefreshManager() {
    view_->removeFromSuperview();
}

void BottomPullToRefreshManager::relocatePullToRefreshView() {
    auto scroll = scrollView_.lock();
    if (!scroll)
        return;
    // Content shorter than the scroll view must not pull the control into sight: content of 200 in
    // a view of 480 puts it at 480, content of 1000 at 1000.
    double y = std::max(scroll->contentSize().height, scroll->bounds().height());
    view_->setFrame(Rect(0, y, scroll->bounds().width(), height_));
}

void BottomPullToRefreshManager::setPullToRefreshViewVisible(bool visible) {
    view_->setHidden(!visible);
}

bool BottomPullToRefreshManager::isPullToRefreshViewVisible() const {
    return !view_->isHidden();
}

double BottomPullToRefreshManager::pulledDistance() const {
    auto scroll = scrollView_.lock();
    if (!scroll)
        return 0;
    double end = std::max(scroll->contentSize().height, scroll->bounds().height());
    // The bottom inset counts as covered space, except for the part this class added. With offset
    // 580, height 480, no inset and content of 1000, the shown bottom is 1060 and the distance 60.
    double shownBottom = scroll->contentOffset().y + scroll->bounds().height() -
                         (scroll->contentInset().bottom - addedInset_);
    return shownBottom - end;
}

void BottomPullToRefreshManager::setState(BottomPullState state) {
    state_ = state;
    switch (state) {
        case BottomPullState::Idle:
        case BottomPullState::Pulling:
            label_->setText(pullMessage_);
            spinner_->stopAnimating();
            break;
        case BottomPullState::Releasing:
            label_->setText(releaseMessage_);
            spinner_->stopAnimating();
            break;
        case BottomPullState::Loading:
            label_->setText(loadingMessage_);
            spinner_->startAnimating();
            break;
    }
}

void BottomPullToRefreshManager::tableViewScrolled() {
    // While loading, scrolling changes nothing, so tableViewReloadFinished is the way out of that
    // state.
    if (view_->isHidden() || state_ == BottomPullState::Loading)
        return;
    relocatePullToRefreshView();
    double pulled = pulledDistance();
    if (pulled >= height_) {
        // Comparing with the current state avoids rewriting the label on each scroll event.
        if (state_ != BottomPullState::Releasing)
            setState(BottomPullState::Releasing);
    } else if (pulled > 0) {
        if (state_ != BottomPullState::Pulling)
            setState(BottomPullState::Pulling);
    } else if (state_ != BottomPullState::Idle) {
        setState(BottomPullState::Idle);
    }
}

void BottomPullToRefreshManager::tableViewReleased() {
    if (view_->isHidden() || state_ == BottomPullState::Loading)
        return;
    auto scroll = scrollView_.lock();
    if (!scroll)
        return;
    // Measured afresh instead of relying on state_. With a height of 60, a pull of 60 triggers
    // loading and 59 falls back to idle.
    if (pulledDistance() < height_) {
        setState(BottomPullState::Idle);
        return;
    }
    setState(BottomPullState::Loading);
    EdgeInsets inset = scroll->contentInset();
    // Remembered so that exactly this amount is removed later, even if the inset is changed
    // meanwhile: 10 becomes 70, then 10 again.
    addedInset_ = height_;
    inset.bottom += height_;
    scroll->setContentInset(inset);
    // The client is called last, when state and inset are in place, so it may call
    // tableViewReloadFinished from within the callback.
    if (auto client = client_.lock())
        client->bottomPullToRefreshTriggered(*this);
}

void BottomPullToRefreshManager::tableViewReloadFinished() {
    // A zero addedInset_ means no load is pending, so an extra call leaves the inset alone.
    if (auto scroll = scrollView_.lock(); scroll && addedInset_ != 0) {
        EdgeInsets inset = scroll->contentInset();
        inset.bottom -= addedInset_;
        scroll->setContentInset(inset);
    }
    addedInset_ = 0;
    setState(BottomPullState::Idle);
    // The loaded rows may have changed the content height, so the control moves to the new end.
    relocatePullToRefreshView();
}

}  // namespace ui
