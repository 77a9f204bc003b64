#pragma once

#include <optional>
#include <string>

#include "app/service/TypedCommonDataManager.h"

namespace foundation {
template <class T>
class Shared;
}

// The following-news list (what the users the member follows did), kept as
// "follow_notifications.dat" in the member's caches folder.
class FollowerNotificationManager : public TypedCommonDataManager<foundation::ArchiveValue::Array> {
  public:
    static FollowerNotificationManager& sharedManager();

    std::optional<std::string> fileName() const override { return "follow_notifications.dat"; }
    // The list itself (never missing), in the order of the service's answer.
    foundation::ArchiveValue::Array& notifications() { return *managedData(); }

  protected:
    // The archived list; an empty list when there is no archive or it holds no list.
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<FollowerNotificationManager>;
    FollowerNotificationManager() = default;
};
