#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView;
class ImageView;
class Label;
class RefreshTableHeaderView;
class ScrollView;

// The owner of a pull-to-refresh header.
class RefreshTableHeaderDelegate {
  public:
    virtual ~RefreshTableHeaderDelegate() = default;
    virtual void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView& view) = 0;
    // While loading, a pull starts nothing.
    virtual bool refreshTableHeaderDataSourceIsLoading(RefreshTableHeaderView& view) {
        return false;
    }
    // Seconds since 1970; absent: now.
    virtual std::optional<double> refreshTableHeaderDataSourceLastUpdated(
        RefreshTableHeaderView& view) {
        return std::nullopt;
    }
};

enum class RefreshState { Normal, Pulling, Loading };

// A header that sits above a scroll view's content (its frame ends at y 0). The owner
// forwards the scroll view's scrolling and end of dragging; a pull past kTriggerDistance
// asks the delegate to refresh, and the content stays pushed down by kLoadingInset
// until the owner says loading finished. Only the top inset is touched, relative to the
// inset the scroll view had before.
class RefreshTableHeaderView : public View {
  public:
    static constexpr double kTriggerDistance = 65.0;
    static constexpr double kLoadingInset = 60.0;

    explicit RefreshTableHeaderView(const Rect& frame);
    RefreshTableHeaderView(const Rect& frame, const std::string& arrowImageName,
                           const graphics::Color& textColor);

    std::shared_ptr<RefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<RefreshTableHeaderDelegate>& delegate) {
        delegate_ = delegate;
    }

    void refreshScrollViewDidScroll(ScrollView& scrollView);
    void refreshScrollViewDidEndDragging(ScrollView& scrollView);
    // Loading ended: the content springs back.
    void refreshScrollViewDataSourceDidFinishedLoading(ScrollView& scrollView);
    // Asks the delegate for the date and shows it.
    void refreshLastUpdatedDate();

    RefreshState state() const { return state_; }
    std::shared_ptr<Label> statusLabel() const { return statusLabel_; }
    std::shared_ptr<Label> lastUpdatedLabel() const { return lastUpdatedLabel_; }
    std::shared_ptr<ImageView> arrowImageView() const { return arrow_; }
    std::shared_ptr<ActivityIndicatorView> activityView() const { return activity_; }

    void layoutSubviews() override;

  private:
    void setState(RefreshState state);
    bool isLoading();

    std::weak_ptr<RefreshTableHeaderDelegate> delegate_;
    RefreshState state_ = RefreshState::Normal;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Label> lastUpdatedLabel_;
    std::shared_ptr<ImageView> arrow_;
    std::shared_ptr<ActivityIndicatorView> activity_;
    double baseTopInset_ = 0;
    bool haveBase_ = false;
};

}  // namespace ui
