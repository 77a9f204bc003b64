#pragma once

// One fuzz input: a news answer read into items, each item archived and read back, and its
// sentence built for both lists, so nothing the service sends can make the news tab fail;
// the same input as an official-notices answer, read into the older screen's notices and
// archived and read back.
// The libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/news/FollowerNotificationManager.h"
#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/OfficialNew.h"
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
    if (const Json* notices = foundation::json::get(*value, "notices");
        notices && notices->is_array()) {
        std::vector<std::shared_ptr<OfficialNew>> official;
        for (const auto& entry : *notices) {
            if (auto notice = OfficialNew::initWithDictionary(entry))
                official.push_back(std::move(notice));
        }
        const auto archived = foundation::KeyedArchiver::archivedDataWithRootObject(
            foundation::ArchiveValue(official));
        if (auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(archived))
            (void)back->objectsAs<OfficialNew>();
    }
    return 0;
}

}  // namespace newsfuzz
