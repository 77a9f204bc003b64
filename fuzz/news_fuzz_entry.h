#pragma once

// One fuzz input: a news answer read into items, each item archived and read back, and its
// sentence built for both lists, so nothing the service sends can make the news tab fail.
// The libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"

namespace newsfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    const auto items = NewsListManager::parseNotificationItems(*value);
    const auto bytes =
        foundation::KeyedArchiver::archivedDataWithRootObject(foundation::ArchiveValue(items));
    if (auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(bytes))
        (void)back->objectsAs<Notification>();
    for (const auto& item : items) {
        (void)NotificationDataManager::newsAttributeText(*item);
        (void)FollowerNotificationManager::newsAttributeText(*item);
    }
    return 0;
}

}  // namespace newsfuzz
