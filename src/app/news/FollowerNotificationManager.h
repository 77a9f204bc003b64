#pragma once

#include <optional>
#include <string>

#include "app/news/NewsListManager.h"
#include "app/news/NewsTextBuilder.h"

namespace foundation {
template <class T>
class Shared;
}

// The following-news list (what the users the member follows did), kept as
// "follow_notifications.dat" in the member's caches folder, with its sentences.
class FollowerNotificationManager : public NewsListManager {
  public:
    static FollowerNotificationManager& sharedManager();

    std::optional<std::string> fileName() const override { return "follow_notifications.dat"; }

    // Entry 0 for items about the member (is-self), entry 1 for all others (built once).
    static const std::vector<NewsTextBuilder::Table>& notificationStrings();
    static std::optional<std::string> newsStringFromActionType(unsigned long action,
                                                               unsigned long withTargetType,
                                                               bool isSelf);
    // The item's sentence with its links; nullopt for codes without a sentence.
    static std::optional<graphics::AttributedString> newsAttributeText(const Notification& item);

  protected:
    bool holdsMemberContent() const override { return true; }
    int listSelector() const override { return 1; }

  private:
    friend class foundation::Shared<FollowerNotificationManager>;
    FollowerNotificationManager() = default;
};
