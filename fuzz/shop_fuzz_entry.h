#pragma once

// One fuzz input: a service answer read by the shop (and, as text, a typed questionnaire
// name): a spending answer's numbers, a product list page (each item parsed
// into the products table twice, archived and read back) and a reward state answer, so
// none can be made to fail by what the service sends. The libFuzzer program and the
// corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/LRVShopManager.h"
#include "app/service/LRVGRIDSurveyAnswers.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"

namespace shopfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Names typed into the questionnaire go through the same check as every keystroke.
    (void)LRVGRIDSurveyAnswers::checkNameContainsValidCharacters(std::string(text));
    auto value = foundation::json::parse(text);
    if (!value)
        return 0;
    for (const char* key : {"point", "previousPoint", "consumedPoint", "subscribeStatus",
                            "purchaseStatus", "requiredPoint", "subscribeCount"})
        (void)LRVRewardTransactionManager::lenientNumber(*value, key);
    const Json* items = foundation::json::get(*value, "productItems");
    if (items && items->is_array()) {
        for (const Json& item : *items) {
            const Json* identifier = foundation::json::get(item, "productId");
            if (!identifier)
                continue;
            for (int pass = 0; pass < 2; ++pass) {
                bool isNew = false, changed = false;
                auto product =
                    LRVHookProduct::productWithID(*identifier, 7, item, &isNew, &changed);
                if (!product)
                    break;
                product->changeStatusWithJSON(item);
                (void)product->isAllowedUseForThisAppVersion();
                (void)product->isExpired();
                auto bytes = foundation::KeyedArchiver::archivedDataWithRootObject(product);
                (void)foundation::KeyedUnarchiver::unarchiveObjectWithData(bytes);
            }
        }
    }
    // The same answer as a page of a seller's list, twice (new, then known products).
    auto list = LRVShopManager::productListForSellerSNSIdentifier(8);
    for (int pass = 0; pass < 2; ++pass) {
        std::set<LRVShopManager::Product> listed;
        LRVShopManager::updateRewardPointWithJSONResponce(*value);
        (void)LRVShopManager::sharedInstance().updateProductsWithJSONResponse(
            *value, 8, listed, [](const foundation::Error&) {});
    }
    LRVShopManager::markProductsAsViewed(list->products());
    for (std::size_t i = 0; i < list->numberOfProducts(); ++i)
        (void)list->productAtIndex(i);
    list.reset();
    LRVHookProduct::sharedProductsTable().clear();
    return 0;
}

}  // namespace shopfuzz
