#pragma once

// One fuzz input: a service answer read by the point offers: a page of offers (each item
// read, named, and its app-install record written and read back under the identifier the
// service gave), the balance and its limit, "hasNext", and the achieved identifiers that
// the status pass applies to the page, so none can be made to fail, or to write outside
// the records' folder, by what the service sends. The libFuzzer program and the corpus
// test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/points/LRVAppToAppManager.h"
#include "app/points/LRVPoint.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVPointItemAPIManager.h"
#include "app/points/LRVPointItemListManager.h"
#include "app/points/PointsPorts.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Json.h"

namespace offersfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    (void)LRVPoint::initWithJSON(*value);
    (void)LRVPointItem::integerReading(*value, "hasNext");
    const Json* list = foundation::json::get(*value, "pointItems");
    auto items = list ? LRVPointItemAPIManager::pointItemsArrayFromJSON(*list)
                      : LRVPointItemAPIManager::Items{};
    const Json* ids = foundation::json::get(*value, "pointGrantIds");
    auto achieved = ids ? LRVPointItemAPIManager::pointItemsArrayFromOnlyIdsJSON(*ids)
                        : LRVPointItemAPIManager::Items{};
    (void)LRVPointItemAPIManager::pointGrantIds(items);
    (void)LRVPointItemAPIManager::pointGrantIds(achieved);
    const auto ports = PointsPortAdapters::make();
    const LRVAppToAppManager::CanOpenURL canOpen = [system = ports.system](const std::string& url) {
        return system->canOpenURL(url);
    };
    for (const auto& item : items) {
        (void)item->pointGrantTypeDisplayName();
        if (item->appId()) {
            (void)LRVAppToAppManager::saveAppToAppFromPointItem(*item);
            (void)LRVAppToAppManager::appToAppFromDocumentWithAppId(*item->appId());
        }
        (void)LRVAppToAppManager::isAlreadyHaveApp(*item, canOpen);
    }
    auto shown = LRVAppToAppManager::removeExceptedPointItems(items, canOpen);
    auto manager = LRVPointItemListManager::create(ports.member, ports.system);
    manager->setPointItems(shown);
    manager->setCanPointGetItems(achieved);
    manager->changeStatusToCanGetPoint();
    return 0;
}

}  // namespace offersfuzz
