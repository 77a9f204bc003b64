#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class ActivityIndicatorView;
class BottomPullToRefreshManager;
class Label;
class ScrollView;

class BottomPullToRefreshManagerClient {
  public:
    virtual ~BottomPullToRefreshManagerClient() = default;
    // The content was pulled up past the control: load more.
    virtual void bottomPullToRefreshTriggered(BottomPullToRefreshManager& manager) = 0;
};

enum class BottomPullState { Idle, Pulling, Releasing, Loading };

// A control under the end of a scroll view's content that loads more when the content is
// pulled up past it. The owner forwards the scrolling and the release, and says when
// loading finished; while loading, the bottom inset leaves the control in view.
class BottomPullToRefreshManager {
  public:
    BottomPullToRefreshManager(double viewHeight, const std::shared_ptr<ScrollView>& scrollView,
                               const std::shared_ptr<BottomPullToRefreshManagerClient>& client,
                               std::string pullMessage, std::string releaseMessage,
                               std::string loadingMessage);
    ~BottomPullToRefreshManager();
    BottomPullToRefreshManager(const BottomPullToRefreshManager&) = delete;
    BottomPullToRefreshManager& operator=(const BottomPullToRefreshManager&) = delete;

    // Moves the control under the content (after the content size changed).
    void relocatePullToRefreshView();
    void setPullToRefreshViewVisible(bool visible);
    bool isPullToRefreshViewVisible() const;

    void tableViewScrolled();
    void tableViewReleased();
    void tableViewReloadFinished();

    BottomPullState state() const { return state_; }
    std::shared_ptr<View> pullToRefreshView() const { return view_; }
    std::shared_ptr<Label> messageLabel() const { return label_; }

  private:
    double pulledDistance() const;
    void setState(BottomPullState state);

    double height_;
    std::weak_ptr<ScrollView> scrollView_;
    std::weak_ptr<BottomPullToRefreshManagerClient> client_;
    std::string pullMessage_, releaseMessage_, loadingMessage_;
    BottomPullState state_ = BottomPullState::Idle;
    std::shared_ptr<View> view_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    double addedInset_ = 0;
};

}  // namespace ui
