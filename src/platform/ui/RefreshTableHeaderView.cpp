/*
 * Runs the pull-to-refresh cycle as a three-state machine fed by a scroll view's scroll and
 * end-of-drag calls. Scrolling with the finger down flips between Normal and Pulling, which
 * changes only what the header shows. Letting go far enough enters Loading, raises the top inset
 * and then asks the delegate to refresh. Loading lasts until
 * refreshScrollViewDataSourceDidFinishedLoading puts the old inset back. baseTopInset_ holds that
 * old inset, the base from which pulls and the raised inset are measured.
 */
#include "platform/ui/RefreshTableHeaderView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

// A lookup that hands back the key itself counts as untranslated, and the fallback is used.
std::string text(const char* key, const char* fallback) {
    std::string s = foundation::localizedString(key);
    return s == key ? fallback : s;
}

}  // namespace

RefreshTableHeaderView::RefreshTableHeaderView(const Rect& frame)
    : RefreshTableHeaderView(frame, "blueArrow.png", graphics::Color::rgb255(87, 108, 137)) {}

RefreshTableHeaderView::RefreshTableHeaderView(const Rect& frame, const std::string& arrowImageName,
                                               const graphics::Color& textColor)
    : View(frame) {
    setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    setBackgroundColor(graphics::Color::rgb255(226, 231, 237));
    lastUpdatedLabel_ = std::make_shared<Label>();
    lastUpdatedLabel_->setFont(graphics::Font::systemFont(12));
    lastUpdatedLabel_->setTextColor(textColor);
    lastUpdatedLabel_->setBackgroundColor(std::nullopt);
    lastUpdatedLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(lastUpdatedLabel_);
    statusLabel_ = std::make_shared<Label>();
    statusLabel_->setFont(graphics::Font::boldSystemFont(13));
    statusLabel_->setTextColor(textColor);
    statusLabel_->setBackgroundColor(std::nullopt);
    statusLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(statusLabel_);
    arrow_ = std::make_shared<ImageView>();
    arrow_->setImage(graphics::Image::named(arrowImageName));
    arrow_->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(arrow_);
    activity_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    addSubview(activity_);
    // All four subviews must exist by now, since setState writes to them. state_ already is
    // Normal, so the date is asked for only because its label has no text yet; no delegate can be
    // set this early, so this first date is the current time.
    setState(RefreshState::Normal);
    layoutSubviews();
}

// Everything is placed from the bottom edge, so a taller frame adds room only at the top. With a
// height of 100 the date sits at 70, the status at 52 and the arrow spans 35 to 90.
void RefreshTableHeaderView::layoutSubviews() {
    Rect b = bounds();
    double h = b.height();
    lastUpdatedLabel_->setFrame(Rect(0, h - 30, b.width(), 20));
    statusLabel_->setFrame(Rect(0, h - 48, b.width(), 20));
    arrow_->setBounds(Rect(0, 0, 30, 55));
    arrow_->setCenter({25 + 15, h - 65 + 27.5});
    activity_->setFrame(Rect(25, h - 38, 20, 20));
}

bool RefreshTableHeaderView::isLoading() {
    auto d = delegate();
    return d && d->refreshTableHeaderDataSourceIsLoading(*this);
}

void RefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate();
    std::optional<double> date =
        d ? d->refreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    const double when = date.value_or(foundation::Clock::current().now());
    // The first date formatter costs the start a few milliseconds, and the header sits above
    // the content, out of sight in the first frame: the date is taken now and written once
    // that frame is drawn.
    foundation::FirstFrame::afterDrawn([label = std::weak_ptr<Label>(lastUpdatedLabel_),
                                        prefix = text("REFRESH_LAST_UPDATED", "Last Updated: "),
                                        when] {
        // The label is held weakly, so if the header is gone before the frame is drawn there is
        // nothing to write.
        auto shown = label.lock();
        if (!shown)
            return;
        foundation::DateFormatter formatter;
        formatter.setDateStyle(foundation::DateFormatter::Style::Short);
        formatter.setTimeStyle(foundation::DateFormatter::Style::Short);
        shown->setText(prefix + formatter.stringFromDate(when));
    });
}

// state_ keeps the old state until the last line, because the Normal case compares against it.
void RefreshTableHeaderView::setState(RefreshState state) {
    switch (state) {
        case RefreshState::Pulling:
            statusLabel_->setText(text("REFRESH_RELEASE", "Release to refresh..."));
            arrow_->setTransform(AffineTransform::makeRotation(std::numbers::pi));
            arrow_->setHidden(false);
            break;
        case RefreshState::Normal:
            if (state_ == RefreshState::Pulling)
                arrow_->setTransform(AffineTransform::identity());
            statusLabel_->setText(text("REFRESH_PULL_DOWN", "Pull down to refresh..."));
            activity_->stopAnimating();
            arrow_->setHidden(false);
            arrow_->setTransform(AffineTransform::identity());
            // Each return from Pulling or Loading asks for the date again; Normal to Normal asks
            // only while the label is empty.
            if (state_ != RefreshState::Normal || !lastUpdatedLabel_->text())
                refreshLastUpdatedDate();
            break;
        case RefreshState::Loading:
            statusLabel_->setText(text("REFRESH_LOADING", "Loading..."));
            activity_->startAnimating();
            arrow_->setHidden(true);
            break;
    }
    state_ = state;
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ScrollView& scrollView) {
    EdgeInsets inset = scrollView.contentInset();
    // While Normal, the base follows whatever top inset the scroll view has, so a change made
    // elsewhere is picked up.
    if (!haveBase_ && state_ == RefreshState::Normal)
        baseTopInset_ = inset.top;
    // Distance past the resting place: with a top inset of 64, an offset of -64 gives 0 and -139
    // gives 75, enough for Pulling.
    double pulled = -(scrollView.contentOffset().y + (haveBase_ ? baseTopInset_ : inset.top));
    if (state_ == RefreshState::Loading) {
        // Keep the header in view while loading, but let the content scroll up over it.
        double top = baseTopInset_ + std::clamp(-(scrollView.contentOffset().y + baseTopInset_),
                                                0.0, kLoadingInset);
        // With a base of 64, an offset of -100 gives a top inset of 100, -200 gives the full 124
        // and 0 gives 64.
        if (inset.top != top) {
            inset.top = top;
            scrollView.setContentInset(inset);
        }
        return;
    }
    if (!scrollView.isDragging())
        return;
    bool loading = isLoading();
    // At exactly kTriggerDistance neither branch applies, so the state holds.
    if (state_ == RefreshState::Pulling && pulled < kTriggerDistance && pulled > 0 && !loading) {
        setState(RefreshState::Normal);
    } else if (state_ == RefreshState::Normal && pulled > kTriggerDistance && !loading) {
        setState(RefreshState::Pulling);
    }
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ScrollView& scrollView) {
    if (state_ == RefreshState::Loading)
        return;
    EdgeInsets inset = scrollView.contentInset();
    double base = haveBase_ ? baseTopInset_ : inset.top;
    double pulled = -(scrollView.contentOffset().y + base);
    // Distance decides here, not state_, so a pull that ends at exactly 65 refreshes even if
    // Pulling was never shown.
    if (pulled < kTriggerDistance || isLoading())
        return;
    // The inset is recorded before it is raised, since the scroll handler's Loading branch and the
    // end of loading both work from it.
    baseTopInset_ = base;
    haveBase_ = true;
    setState(RefreshState::Loading);
    inset.top = base + kLoadingInset;
    scrollView.setContentInset(inset);
    // Called last, so a delegate that finishes loading at once finds Loading set and the base
    // recorded.
    if (auto d = delegate())
        d->refreshTableHeaderDidTriggerRefresh(*this);
}

// Acts only during a load, so a repeated call has no effect.
void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView) {
    if (state_ != RefreshState::Loading)
        return;
    EdgeInsets inset = scrollView.contentInset();
    inset.top = baseTopInset_;
    haveBase_ = false;
    scrollView.setContentInset(inset);
    setState(RefreshState::Normal);
    // Spring back when the content rests inside the header's room.
    Point offset = scrollView.contentOffset();
    // Setting the inset leaves the offset alone: content resting at -124 with a base of 64 is
    // animated to -64, while content scrolled further down stays put.
    if (offset.y < -inset.top)
        scrollView.setContentOffset({offset.x, -inset.top}, true);
}

}  // namespace ui
