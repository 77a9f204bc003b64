#pragma once

#include <mutex>

namespace net {

// The status bar's network activity indicator. Screens show and hide it directly; in
// the counting mode (setEnabled) every HTTP request counts while it runs and the
// indicator shows exactly while the count is above zero. Any thread.
class NetworkActivityIndicator {
  public:
    static NetworkActivityIndicator& shared();

    void setNetworkActivityIndicatorVisible(bool visible);
    bool isNetworkActivityIndicatorVisible() const;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    void incrementActivityCount();
    void decrementActivityCount();
    int activityCount() const;

  private:
    mutable std::mutex mutex_;
    bool visible_ = false;
    bool enabled_ = false;
    int count_ = 0;
};

}  // namespace net
