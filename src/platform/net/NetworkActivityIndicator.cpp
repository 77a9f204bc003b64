#include "platform/net/NetworkActivityIndicator.h"

#include "platform/foundation/Shared.h"

namespace net {

NetworkActivityIndicator& NetworkActivityIndicator::shared() {
    return foundation::Shared<NetworkActivityIndicator>::instance();
}

void NetworkActivityIndicator::setNetworkActivityIndicatorVisible(bool visible) {
    std::lock_guard lock(mutex_);
    visible_ = visible;
}

bool NetworkActivityIndicator::isNetworkActivityIndicatorVisible() const {
    std::lock_guard lock(mutex_);
    return visible_;
}

void NetworkActivityIndicator::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
    if (enabled_)
        visible_ = count_ > 0;
}

bool NetworkActivityIndicator::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void NetworkActivityIndicator::incrementActivityCount() {
    std::lock_guard lock(mutex_);
    ++count_;
    if (enabled_)
        visible_ = true;
}

void NetworkActivityIndicator::decrementActivityCount() {
    std::lock_guard lock(mutex_);
    if (count_ > 0)
        --count_;
    if (enabled_)
        visible_ = count_ > 0;
}

int NetworkActivityIndicator::activityCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace net
