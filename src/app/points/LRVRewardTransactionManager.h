#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/points/LRVRewardTransactionManagerObserver.h"
#include "app/points/RewardBuyer.h"
#include "app/service/MemberScoped.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/WeakSet.h"

class LRVHookProduct;

// Knows the member's point balance (in memory, handed in by the list answers) and spends
// points on shop products: purchases and lottery entries. The balance is the member's: it hangs
// off their session and is gone (nil, told to the observers) as soon as another member or the
// device-only user signs in; a balance answered for a session that has ended is not kept. Main
// thread only.
class LRVRewardTransactionManager : public MemberScoped {
  public:
    using Product = std::shared_ptr<LRVHookProduct>;
    using Number = std::optional<double>;
    using CheckCompletion = std::function<void(const Product& product)>;
    // (product, previousPoint, consumedPoint, point, subscribeCount, 0 lottery / 1 purchase)
    using TransactionCompletion =
        std::function<void(const Product& product, Number previousPoint, Number consumedPoint,
                           Number point, Number subscribeCount, int purchased)>;
    using PointShortageFailure = std::function<void(Number point, Number requiredPoint)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    using Buyer = RewardBuyer;

    static LRVRewardTransactionManager& sharedManager();

    static Number rewardPoint();
    static void setRewardPoint(Number point, std::optional<double> withLimitDate);
    // The previous balance is the one given, else the one held before the call.
    static void setRewardPointWithPrevious(Number point, Number previousPoint);
    static void setPointLimitDate(std::optional<double> date);
    static void addObserver(const std::shared_ptr<LRVRewardTransactionManagerObserver>& observer);
    static void removeObserver(
        const std::shared_ptr<LRVRewardTransactionManagerObserver>& observer);

    static void checkRewardProductStatus(const Product& product, const Buyer& buyer,
                                         CheckCompletion completion,
                                         PointShortageFailure pointShortageFailure,
                                         Failure failure);
    static void startTransactionWithProduct(const Product& product, const Buyer& buyer,
                                            TransactionCompletion completion,
                                            PointShortageFailure pointShortageFailure,
                                            Failure failure);

    // Readers of a spending answer's numbers: a number, or a text read as a decimal
    // number; anything else is absent.
    static Number lenientNumber(const nlohmann::json& answer, const char* key);

    // Another member (or the device-only user) is signed in: no balance is known.
    void memberSessionDidEnd(const MemberSession& ended, const MemberSession& next) override;

  private:
    friend class foundation::Shared<LRVRewardTransactionManager>;
    LRVRewardTransactionManager();

    void subscribeRewardProduct(const Product& product, const Buyer& buyer,
                                TransactionCompletion completion, Failure failure);
    void purchaseRewardProduct(const Product& product, const Buyer& buyer,
                               TransactionCompletion completion, Failure failure);

    foundation::WeakSet<LRVRewardTransactionManagerObserver> observers_;
    Number rewardPoint_;
    std::optional<double> rewardPointLimitDate_;
    // Lends the session a weak reference whose life ends with the manager.
    std::shared_ptr<int> sessionAnchor_ = std::make_shared<int>(0);
};
