#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/news/NotificationFlow.h"

// The usage stamps of the taps inside a news row: which event a tap on the icon, the post
// picture, a thumbnail, a text link or the follow button sends, with which attributes, by
// the row's kind and the shown segment.
class NotificationStamps {
  public:
    explicit NotificationStamps(std::shared_ptr<UsageLogPort> log) : log_(std::move(log)) {}

    void userTap(const Notification& item, long segment);
    void postTap(const Notification& item, long segment);
    void postButtonTap(const Notification& item, const NotificationUser& post, long segment);
    // `k`: the link's components (split at ':').
    void linkTap(const Notification& item, const std::vector<std::string>& k, long segment);
    void followTap(const Notification& item);

    static Json numberNilCheck(const std::optional<std::int64_t>& number);

  private:
    void stamp(UsageEvent event, const Json& attributes);

    std::shared_ptr<UsageLogPort> log_;
};
