#pragma once

#include <optional>
#include <string>

#include "app/news/NewsListManager.h"
#include "app/news/NewsTextBuilder.h"

namespace foundation {
template <class T>
class Shared;
}

// The own-news list (what others did around the member's posts, incentives granted),
// kept as "notifications.dat" in the member's caches folder, with its sentences.
class NotificationDataManager : public NewsListManager {
  public:
    static NotificationDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "notifications.dat"; }

    // The localised forms by action code (built once).
    static const NewsTextBuilder::Table& notificationStrings();
    static std::optional<std::string> newsStringFromActionType(unsigned long action,
                                                               unsigned long withTargetType);
    // The item's sentence with its links; nullopt for codes without a sentence.
    static std::optional<graphics::AttributedString> newsAttributeText(const Notification& item);

  protected:
    int listSelector() const override { return 0; }

  private:
    friend class foundation::Shared<NotificationDataManager>;
    NotificationDataManager() = default;
};
