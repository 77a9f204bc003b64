#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"

class LRVPoint;
class LRVPointItem;
class MemberSession;

// The five point-offer requests of the service. Answers arrive on the main thread; a nil
// block is skipped. Nothing is sent without the member's token and the device's UUID: the
// failure block gets the unauthorised error instead.
class LRVPointItemAPIManager {
  public:
    using Item = std::shared_ptr<LRVPointItem>;
    using Items = std::vector<Item>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using PageCompletion =
        std::function<void(const LRVPoint& point, const Items& items, bool hasNext)>;
    using PointCompletion = std::function<void(const LRVPoint& point)>;
    using ItemsCompletion = std::function<void(const Items& items)>;

    // The member the offers are asked for: nothing is sent without a token and a device.
    struct Asker {
        // The token of `session`.
        std::string token;
        std::string uuid;
        std::string language;
        // The sign-in the request is made in: the balance an answer reports is the member's only
        // while it is still the current one. None: kept whenever it comes.
        std::shared_ptr<const MemberSession> session{};
    };

    // Page `pageIndex` (from 0) of the offers.
    static void pointItems(const Asker& asker, long pageIndex, PageCompletion completion,
                           Failure failure);
    static void checkPointItemStatus(const Asker& asker, const LRVPointItem& item,
                                     PointCompletion completion, Failure failure);
    // The grant's failure is the client's error unchanged.
    static void getPoint(const Asker& asker, const LRVPointItem& item, PointCompletion completion,
                         Failure failure);
    // The offers whose condition is met, as id-only items.
    static void canPointGetItems(const Asker& asker, ItemsCompletion completion, Failure failure);
    // Reports the offers whose application was already installed; silent either way, and
    // nothing is sent when there is none.
    static void postAlreadyHaveStatus(const Asker& asker, const Items& items);

    static Items pointItemsArrayFromJSON(const nlohmann::json& list);
    static Items pointItemsArrayFromOnlyIdsJSON(const nlohmann::json& list);
    // The identifiers of the status-2 offers joined with ","; nothing when there is none.
    static std::optional<std::string> pointGrantIds(const Items& items);
    // The system version value of the paths ("%f" of the version as a number).
    static std::string systemVersionPathValue();
};
