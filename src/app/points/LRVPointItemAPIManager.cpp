/*
 * Sends the point-offer requests and turns their answers into model objects. Each request first
 * checks the asker's token and device UUID, then goes through APIManager, whose success handler
 * parses the JSON before calling the caller's block. Nothing is kept between calls, so the page
 * position and the sign-in come from the caller each time. Errors are reformatted on the way back,
 * except for the grant, which passes them on as they are, and the installed-apps report, which
 * discards its outcome.
 */
#include "app/points/LRVPointItemAPIManager.h"

#include "app/points/LRVPoint.h"
#include "app/points/LRVPointItem.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/support/NSError+LRVUtilities.h"
#include "app/support/UIDevice+LRVUtilities.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"

namespace {

using API = LRVPointItemAPIManager;

using OfferCredentials = LRVPointItemAPIManager::Asker;

// The asker's values; nothing when the token or the device is missing, so that no request is
// built from absent values.
std::optional<OfferCredentials> offerCredentials(const OfferCredentials& asker) {
    // The language and the session are not checked, so a request can go out without either.
    if (asker.token.empty() || asker.uuid.empty())
        return std::nullopt;
    return asker;
}

// Uses the HTTP code for unauthorised and the same formatter as errors from the service, so a
// failure block can treat both alike.
foundation::Error offerMissingCredentialsError() {
    return LRVUtilities::formattedErrorWithError(
        foundation::Error(kLirvaneErrorDomain, 401, Json::object()));
}

// Calling an empty std::function throws std::bad_function_call; this check is what lets callers
// leave a block out.
template <class Block, class... Args>
void callOfferBlock(const Block& block, Args&&... args) {
    if (block)
        block(std::forward<Args>(args)...);
}

// The asker's values for a request (about `item`, when given); without them, or without the
// item's id, the failure hears of the missing sign-in and nothing is sent.
std::optional<OfferCredentials> offerCredentialsOrFail(const OfferCredentials& asker,
                                                       const API::Failure& failure,
                                                       const LRVPointItem* item = nullptr) {
    // The failure block runs synchronously here, before the requesting method returns. A returned
    // value also proves that a given item has an identifier, which is why callers that pass one
    // dereference pointItemId() without another check.
    auto keys = offerCredentials(asker);
    if (!keys || (item && !item->pointItemId())) {
        callOfferBlock(failure, offerMissingCredentialsError());
        return std::nullopt;
    }
    return keys;
}

// An answer that is the member's points.
APIManager::SuccessHandler offerPointAnswer(const API::PointCompletion& completion) {
    // The block is captured by value because the answer can arrive after the caller's own copy has
    // gone.
    return [completion](const Json& answer) {
        callOfferBlock(completion, LRVPoint::initWithJSON(answer));
    };
}

// Wraps the caller's block so that an error is reformatted before it gets there, as the missing
// sign-in error is.
APIManager::FailureHandler offerFormattedFailure(const API::Failure& failure) {
    return [failure](const foundation::Error& error) {
        callOfferBlock(failure, LRVUtilities::formattedErrorWithError(error));
    };
}

// The path of the two per-device GET requests.
std::string offerDevicePath(const char* base, const OfferCredentials& keys,
                            const std::string& last) {
    // The positional arguments fix the order token, UUID, language, system version, then the page
    // number or offer identifier. The base becomes part of the format string, so it must not
    // contain a percent sign.
    return foundation::format(std::string(base) + "/%1$@/%2$@/%3$@/%4$@/%5$@", keys.token,
                              keys.uuid, keys.language, API::systemVersionPathValue(), last);
}

}  // namespace

std::string LRVPointItemAPIManager::systemVersionPathValue() {
    // The format gives six decimals, so version 9.5 becomes "9.500000".
    return foundation::format("%f", static_cast<double>(LRVUtilities::floatSystemVersion()));
}

void LRVPointItemAPIManager::pointItems(const Asker& asker, long pageIndex,
                                        PageCompletion completion, Failure failure) {
    auto keys = offerCredentialsOrFail(asker, failure);
    if (!keys)
        return;
    // Callers count pages from 0 but the path counts from 1, so pageIndex 0 requests page 1 and
    // pageIndex 4 requests page 5.
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = offerDevicePath("/rewards/getPointGrantItemList/v1", *keys,
                                    std::to_string(pageIndex + 1)),
         .session = keys->session},
        [completion](const Json& answer) {
            // A missing list is not a failure: the completion still gets the balance, with no
            // items. A missing "hasNext" reads as 0 and so marks the last page.
            const Json* list = foundation::json::get(answer, "pointItems");
            Items items = list ? pointItemsArrayFromJSON(*list) : Items{};
            bool hasNext = LRVPointItem::integerReading(answer, "hasNext") != 0;
            callOfferBlock(completion, LRVPoint::initWithJSON(answer), items, hasNext);
        },
        offerFormattedFailure(failure));
}

void LRVPointItemAPIManager::checkPointItemStatus(const Asker& asker, const LRVPointItem& item,
                                                  PointCompletion completion, Failure failure) {
    auto keys = offerCredentialsOrFail(asker, failure, &item);
    if (!keys)
        return;
    APIManager::apiRequest({.method = APIMethod::GET,
                            .urlPath = offerDevicePath("/rewards/getPointGrantItemState/v1", *keys,
                                                       *item.pointItemId()),
                            .session = keys->session},
                           offerPointAnswer(completion), offerFormattedFailure(failure));
}

void LRVPointItemAPIManager::getPoint(const Asker& asker, const LRVPointItem& item,
                                      PointCompletion completion, Failure failure) {
    auto keys = offerCredentialsOrFail(asker, failure, &item);
    if (!keys)
        return;
    // Unlike the status check, the grant is a POST and carries the token, UUID and offer
    // identifier as parameters rather than in the path.
    APIManager::apiRequest({.method = APIMethod::POST,
                            .urlPath = "/rewards/grantPoint/v1",
                            .params = Json{{"token", keys->token},
                                           {"uuid", keys->uuid},
                                           {"pointGrantId", *item.pointItemId()}},
                            .session = keys->session},
                           offerPointAnswer(completion), [failure](const foundation::Error& error) {
                               callOfferBlock(failure, error);
                           });
}

void LRVPointItemAPIManager::canPointGetItems(const Asker& asker, ItemsCompletion completion,
                                              Failure failure) {
    auto keys = offerCredentialsOrFail(asker, failure);
    if (!keys)
        return;
    // The path holds just the token, yet the shared check above still demands a device UUID before
    // anything is sent.
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = foundation::format("/rewards/getAchievedPointGrantIdList/v1/%1$@", keys->token),
         .session = keys->session},
        [completion](const Json& answer) {
            const Json* list = foundation::json::get(answer, "pointGrantIds");
            callOfferBlock(completion, list ? pointItemsArrayFromOnlyIdsJSON(*list) : Items{});
        },
        offerFormattedFailure(failure));
}

void LRVPointItemAPIManager::postAlreadyHaveStatus(const Asker& asker, const Items& items) {
    // The identifiers are joined before the switch to the main thread, so the items are read on
    // the calling thread and the queued block owns a plain string.
    auto ids = pointGrantIds(items);
    if (!ids)
        return;
    // The client lives on the main thread; the report may be made from any queue.
    foundation::dispatch::main([asker, ids = *ids] {
        // Uses the check without a failure block, since this report has nobody to tell; missing
        // credentials end it quietly.
        auto keys = offerCredentials(asker);
        if (!keys)
            return;
        APIManager::apiRequest(
            {.method = APIMethod::POST,
             .urlPath = "/rewards/setInstalledApps/v1",
             .params = Json{{"token", keys->token}, {"uuid", keys->uuid}, {"pointGrantIds", ids}},
             .session = keys->session},
            [](const Json&) {}, [](const foundation::Error&) {});
    });
}

LRVPointItemAPIManager::Items LRVPointItemAPIManager::pointItemsArrayFromJSON(const Json& list) {
    Items items;
    if (!list.is_array())
        return items;
    items.reserve(list.size());
    for (const auto& entry : list) {
        // An entry that is not an object gives nullptr and is left out, so the result can be
        // shorter than the list and holds no null items.
        if (auto item = LRVPointItem::initWithDictionary(entry))
            items.push_back(std::move(item));
    }
    return items;
}

LRVPointItemAPIManager::Items LRVPointItemAPIManager::pointItemsArrayFromOnlyIdsJSON(
    const Json& list) {
    Items items;
    if (!list.is_array())
        return items;
    items.reserve(list.size());
    for (const auto& entry : list) {
        // Wrapping each entry in a small dictionary reuses the normal reader, so a numeric
        // identifier 12 becomes "12" just as it does in a full offer, and the two can be compared
        // later. The wrapper is an object, so each entry yields an item.
        if (auto item = LRVPointItem::initWithDictionary(Json{{"pointGrantId", entry}}))
            items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::string> LRVPointItemAPIManager::pointGrantIds(const Items& items) {
    // Stays absent until the first match, so that commas fall between identifiers: with 7 and 9 at
    // status 2 and 8 at status 0 the result is "7,9".
    std::optional<std::string> joined;
    for (const auto& item : items) {
        if (!item || item->pointGetStatus() != LRVPointItem::kStatusAlreadyHave)
            continue;
        std::string id = item->pointItemId().value_or("");
        joined = joined ? *joined + "," + id : id;
    }
    return joined;
}
