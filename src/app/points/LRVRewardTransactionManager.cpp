/*
 * Holds the reward point balance and its limit date in one shared instance, tells observers when
 * either is set, and spends points through the server. A transaction starts with a status check,
 * whose answer updates the product; the product's type and status then choose the subscribe or the
 * purchase request, or a failure. An answer to either request can carry a new balance, which is
 * published only if the buyer's member session is still current. The outcome is reported through
 * callbacks, and those left empty are skipped.
 */
#include "app/points/LRVRewardTransactionManager.h"

#include <cmath>
#include <cstdlib>

#include "app/points/LRVHookProduct.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"

namespace {

using Manager = LRVRewardTransactionManager;

// With a key, its localized text becomes the error's description; without one, the description is
// removed. The object check is there because a key can only be erased from a JSON object.
foundation::Error tryAgainWithDescription(const std::optional<std::string>& key) {
    foundation::Error error = LRVUtilities::tryAgainError();
    if (key)
        error.userInfo()[foundation::kLocalizedDescriptionKey] = foundation::localizedString(*key);
    else if (error.userInfo().is_object())
        error.userInfo().erase(foundation::kLocalizedDescriptionKey);
    return error;
}

// The buyer's token and device, or nothing when either is missing: no request is ever built
// from absent values.
const LRVRewardTransactionManager::Buyer* credentials(
    const LRVRewardTransactionManager::Buyer& buyer) {
    if (buyer.token.empty() || buyer.uuid.empty())
        return nullptr;
    // Points at the caller's own buyer, so the result must not be kept longer than that object.
    return &buyer;
}

// Made locally when no request can be sent, and put through the same formatting as a request's
// error, so callers handle both alike.
foundation::Error missingCredentialsError() {
    return LRVUtilities::formattedErrorWithError(
        foundation::Error(kLirvaneErrorDomain, 401, Json::object()));
}

// The parameters both spending requests carry; nothing without a token and a device.
std::optional<Json> spendingParameters(const LRVHookProduct& product,
                                       const LRVRewardTransactionManager::Buyer& buyer) {
    auto keys = credentials(buyer);
    if (!keys)
        return std::nullopt;
    return Json{{"token", keys->token},
                {"uuid", keys->uuid},
                {"transactionId", ""},
                {"productId", product.productID()}};
}

template <class Block, class... Args>
void call(const Block& block, Args&&... args) {
    if (block)
        block(std::forward<Args>(args)...);
}

// Whether the balance an answer to `buyer` reports is the member's of the moment.
bool keepsBalance(const std::shared_ptr<const MemberSession>& session) {
    // Without a session there is nothing to compare with, and the balance is accepted.
    return !session || session->isCurrent();
}

}  // namespace

LRVRewardTransactionManager& LRVRewardTransactionManager::sharedManager() {
    return foundation::Shared<LRVRewardTransactionManager>::instance();
}

LRVRewardTransactionManager::LRVRewardTransactionManager() {
    // The aliasing constructor shares ownership of sessionAnchor_ but points at this object, so
    // releasing the pointer does not delete the manager.
    LRVAccountManager::holdInMemberSessions(std::shared_ptr<MemberScoped>(sessionAnchor_, this));
}

void LRVRewardTransactionManager::memberSessionDidEnd(const MemberSession&,
                                                      const MemberSession& next) {
    // A content reset keeps the balance. Other changes of session clear it, but only if a balance
    // or date is held, so observers are not told of a change from nothing to nothing.
    if (next.start() != MemberSession::Start::ContentReset &&
        (rewardPoint_ || rewardPointLimitDate_))
        setRewardPoint(std::nullopt, std::nullopt);
}

// Reads a number that may arrive as a number, a boolean or text; a missing key or another type
// gives nothing.
Manager::Number LRVRewardTransactionManager::lenientNumber(const Json& answer, const char* key) {
    const Json* value = foundation::json::get(answer, key);
    if (!value)
        return std::nullopt;
    if (value->is_number() || value->is_boolean())
        return foundation::json::numberFromValue(value);
    if (!value->is_string())
        return std::nullopt;
    std::string text = foundation::text::trimmed(value->get<std::string>());
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number: "120" gives 120, while "12a" stops early and "1e999"
    // overflows to infinity, so both give nothing.
    if (end != text.c_str() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

Manager::Number LRVRewardTransactionManager::rewardPoint() {
    return sharedManager().rewardPoint_;
}

void LRVRewardTransactionManager::setRewardPoint(Number point,
                                                 std::optional<double> withLimitDate) {
    // Observers hear of the point first and the date second. With no previous value passed, they
    // are given the balance held until now.
    setRewardPointWithPrevious(point, std::nullopt);
    setPointLimitDate(withLimitDate);
}

void LRVRewardTransactionManager::setRewardPointWithPrevious(Number point, Number previousPoint) {
    auto& self = sharedManager();
    // Must be read before the next line overwrites the balance. With 100 held, a new point of 80
    // and no previous point, observers receive 80 and 100.
    Number previous = previousPoint ? previousPoint : self.rewardPoint_;
    self.rewardPoint_ = point;
    // The new balance is already stored, so an observer that calls rewardPoint() here reads the
    // same value it is being told.
    for (const auto& observer : self.observers_.snapshot())
        observer->rewardTransactionDidChangePoint(point, previous);
}

void LRVRewardTransactionManager::setPointLimitDate(std::optional<double> date) {
    auto& self = sharedManager();
    // Passing nothing clears the date, and observers are told of that too.
    self.rewardPointLimitDate_ = date;
    for (const auto& observer : self.observers_.snapshot())
        observer->rewardTransactionDidChangePointLimitDate(date);
}

void LRVRewardTransactionManager::addObserver(
    const std::shared_ptr<LRVRewardTransactionManagerObserver>& observer) {
    if (observer)
        sharedManager().observers_.add(observer);
}

void LRVRewardTransactionManager::removeObserver(
    const std::shared_ptr<LRVRewardTransactionManagerObserver>& observer) {
    if (observer)
        sharedManager().observers_.remove(observer.get());
}

void LRVRewardTransactionManager::checkRewardProductStatus(
    const Product& product, const Buyer& buyer, CheckCompletion completion,
    PointShortageFailure pointShortageFailure, Failure failure) {
    auto keys = credentials(buyer);
    // The product is checked here because the steps that follow use it without testing for null.
    if (!product || !keys) {
        call(failure, missingCredentialsError());
        return;
    }
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = foundation::format("/rewards/checkState/v1/%1$@/%2$@", keys->token,
                                       product->productID()),
         .session = buyer.session},
        [product, completion, pointShortageFailure](const Json& answer) {
            // The status has to be updated before it is asked about on the next line. The change
            // is made on the product the caller passed in, so it remains after the check.
            product->changeStatusWithJSON(answer);
            if (product->isStatusPointShortageAtLast())
                call(pointShortageFailure, lenientNumber(answer, "point"),
                     lenientNumber(answer, "requiredPoint"));
            else
                call(completion, product);
        },
        [failure](const foundation::Error& error) {
            call(failure, LRVUtilities::formattedErrorWithError(error));
        });
}

void LRVRewardTransactionManager::startTransactionWithProduct(
    const Product& product, const Buyer& buyer, TransactionCompletion completion,
    PointShortageFailure pointShortageFailure, Failure failure) {
    // The buyer is captured by copy, as the caller's object may be gone when the answer arrives.
    // Shortage and request failures go straight to the caller's callbacks.
    checkRewardProductStatus(
        product, buyer,
        [buyer, completion, failure](const Product& checked) {
            auto& self = sharedManager();
            if (checked->isProductTypeRewardSubscribe()) {
                // A subscription may start from status 0 or 1, whereas a purchase below needs 0.
                if (checked->subscribeStatus() == 0 || checked->subscribeStatus() == 1)
                    self.subscribeRewardProduct(checked, buyer, completion, failure);
                else
                    call(failure,
                         tryAgainWithDescription("REWARD_FAILED_SUBSCRIBE_ALREADY_SUBSCRIBE"));
            } else if (checked->isProductTypeRewardPurchase()) {
                if (checked->purchaseStatus() == 0)
                    self.purchaseRewardProduct(checked, buyer, completion, failure);
                else
                    call(failure, tryAgainWithDescription("REWARD_FAILED_PURCHASE_ALREADY_GET"));
            } else {
                // Neither a subscription nor a purchase, so there is no specific text to give and
                // the error goes out without a description.
                call(failure, tryAgainWithDescription(std::nullopt));
            }
        },
        pointShortageFailure, failure);
}

void LRVRewardTransactionManager::subscribeRewardProduct(const Product& product, const Buyer& buyer,
                                                         TransactionCompletion completion,
                                                         Failure failure) {
    auto params = spendingParameters(*product, buyer);
    if (!params) {
        call(failure, missingCredentialsError());
        return;
    }
    (*params)["subscribeCount"] = 1;
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/rewards/subscribe/v1",
         .params = *params,
         .session = buyer.session},
        [product, session = buyer.session, completion, failure](const Json& answer) {
            // A missing or unreadable status also differs from 1 and so fails. The balance is left
            // alone in that case.
            if (lenientNumber(answer, "subscribeStatus") != 1.0) {
                call(failure, LRVUtilities::tryAgainError());
                return;
            }
            Number point = lenientNumber(answer, "point");
            Number previous = lenientNumber(answer, "previousPoint");
            // If the member's session ended while the request was under way, the balance is not
            // published, but the completion below still runs.
            if (keepsBalance(session))
                setRewardPointWithPrevious(point, previous);
            // The previous point is passed as the answer gave it, possibly empty; only observers
            // get the held balance in its place. The last two values are the subscribe count and
            // 0, where a purchase reports 0 and 1.
            call(completion, product, previous, lenientNumber(answer, "consumedPoint"), point,
                 lenientNumber(answer, "subscribeCount"), 0);
        },
        [failure](const foundation::Error& error) {
            call(failure, LRVUtilities::formattedErrorWithError(error));
        });
}

void LRVRewardTransactionManager::purchaseRewardProduct(const Product& product, const Buyer& buyer,
                                                        TransactionCompletion completion,
                                                        Failure failure) {
    auto params = spendingParameters(*product, buyer);
    if (!params) {
        call(failure, missingCredentialsError());
        return;
    }
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/rewards/purchase/v1",
         .params = *params,
         .session = buyer.session},
        [product, session = buyer.session, filterBought = buyer.filterBought, completion,
         failure](const Json& answer) {
            Number point = lenientNumber(answer, "point");
            Number previous = lenientNumber(answer, "previousPoint");
            // The product's status and the balance are taken from the answer before purchaseStatus
            // is judged, so both follow the answer even when failure is then reported.
            product->changeStatusWithJSON(answer);
            if (keepsBalance(session))
                setRewardPointWithPrevious(point, previous);
            if (lenientNumber(answer, "purchaseStatus") != 1.0) {
                call(failure, LRVUtilities::tryAgainError());
                return;
            }
            // Runs before the completion, so whatever filterBought does at once is done by the
            // time the completion is called.
            if (product->isRewardFilterPurchaseProductType() && filterBought)
                filterBought();
            call(completion, product, previous, lenientNumber(answer, "consumedPoint"), point,
                 Number(0), 1);
        },
        [failure](const foundation::Error& error) {
            call(failure, LRVUtilities::formattedErrorWithError(error));
        });
}
