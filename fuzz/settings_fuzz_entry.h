#pragma once

// One fuzz input: the server-driven settings file (from the storage host) applied to the
// stored settings, and its alert and example-user entries made into their records and
// archived. The libFuzzer program and the corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/news/LRVRomNoticeCelebrity.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/timeline/LRVRemoteAlert.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"

namespace settingsfuzz {

template <class Record>
inline void roundTrip(const std::shared_ptr<Record>& record) {
    if (!record)
        return;
    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(record);
    if (auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(data))
        (void)back->template objectAs<Record>();
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    LRVApplicationMetadata::sharedInstance().saveAppModesFromJSONResponse(*value);
    (void)LRVApplicationMetadata::isShopEnabled();
    (void)LRVApplicationMetadata::isDownloadTrackingEnabled();
    (void)LRVApplicationMetadata::isRewardVisibled();
    (void)LRVApplicationMetadata::hashtagsWithLanguage();
    if (const Json* alerts = foundation::json::get(*value, {"alerts", "popularsAlerts"});
        alerts && alerts->is_array()) {
        for (const Json& entry : *alerts)
            roundTrip(LRVRemoteAlert::initWithDictionary(entry));
    }
    if (const Json* users = foundation::json::get(*value, "romNoticeCelebrities");
        users && users->is_array()) {
        for (const Json& entry : *users)
            roundTrip(LRVRomNoticeCelebrity::initWithParameters(entry));
    }
    return 0;
}

}  // namespace settingsfuzz
