/*
 * Reads a balance leniently from an answer: an unreadable amount stays absent, whereas an
 * unreadable expiry becomes 0.
 */
#include "app/points/LRVPoint.h"

#include "app/points/LRVPointItem.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "platform/foundation/Json.h"

LRVPoint LRVPoint::initWithJSON(const Json& answer) {
    auto point = LRVRewardTransactionManager::lenientNumber(answer, "point");
    // The key is chosen by whether it reads as a number, not by its mere presence.
    const char* limitKey = LRVRewardTransactionManager::lenientNumber(answer, "pointExpireLimit")
                               ? "pointExpireLimit"
                               : "expireDate";
    return LRVPoint(point, static_cast<double>(LRVPointItem::integerReading(answer, limitKey)));
}
