#pragma once

#include <optional>
#include <string>

#include "app/service/TypedCommonDataManager.h"
#include "platform/foundation/ArchiveValue.h"

namespace foundation {
template <class T>
class Shared;
}

// The following-news list: news about the people the member follows, archived as
// "follow_notifications.dat" in the member's caches folder.
class FollowerNotificationManager : public TypedCommonDataManager<foundation::ArchiveValue::Array> {
  public:
    static FollowerNotificationManager& sharedManager();

    std::optional<std::string> fileName() const override { return "follow_notifications.dat"; }
    // The held list, shared with its readers; never null.
    foundation::ArchiveValue::Array& notifications() { return *managedData(); }

  protected:
    // The archived list; empty when there is none or the archive holds no list.
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<FollowerNotificationManager>;
    FollowerNotificationManager() = default;
};
