/*
 * Measures stay time by appending an interval at a start, closing it at the matching stop and
 * summing the lengths on demand into a coarse class. Starts and stops pair up by identifier text,
 * so several identifiers can run side by side in one list. Once the timer is built or decoded,
 * lastAccessDate_ moves only with a stop that found an open interval, and its calendar day decides
 * whether that stop keeps the earlier intervals or replaces the list.
 */
#include "app/usage/LRVLogTimer.h"

#include <algorithm>

#include "app/usage/LRVLogDateSet.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"

namespace {

const bool logTimerRegistered = foundation::Coding::registerClass<LRVLogTimer>("LRVLogTimer");

double timerNow() {
    return foundation::Clock::current().now();
}

bool isOpen(const LRVLogDateSet& set) {
    return set.startDate() && !set.endDateOrNil();
}

// Days are the device's calendar days.
foundation::Calendar dayCalendar() {
    auto calendar = foundation::Calendar::gregorian();
    calendar.setLocaleIdentifier("jp_JP");
    return calendar;
}

}  // namespace

LRVLogTimer::LRVLogTimer(std::uint32_t timerType, std::optional<std::int64_t> celebrityIdentifier)
    : timerType_(timerType), lastAccessDate_(timerNow()) {
    if (timerType == Celebrity)
        celebrityIdentifierOrNil_ = celebrityIdentifier;
}

void LRVLogTimer::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(foundation::ArchiveValue::uint32(timerType_), "timerType");
    coder.encodeObject(foundation::ArchiveValue(accessDates_), "accessDates");
    if (lastAccessDate_)
        coder.encodeObject(foundation::ArchiveValue::date(*lastAccessDate_), "lastAccessDate");
    if (celebrityIdentifierOrNil_) {
        coder.encodeObject(foundation::ArchiveValue::int64(*celebrityIdentifierOrNil_),
                           "celebrityIdentifierOrNil");
    }
}

void LRVLogTimer::initWithCoder(foundation::KeyedUnarchiver& coder) {
    timerType_ = static_cast<std::uint32_t>(coder.decodeInt64("timerType"));
    accessDates_ = coder.decodeArrayOfObjectsOfClass<LRVLogDateSet>("accessDates");
    lastAccessDate_ = coder.decodeDate("lastAccessDate");
    celebrityIdentifierOrNil_ = coder.decodeObject("celebrityIdentifierOrNil").integerValue();
}

std::shared_ptr<LRVLogDateSet> LRVLogTimer::trackingDateSetWithIdentifier(
    const std::string& identifier) const {
    for (const auto& set : accessDates_) {
        if (set->identifier() == identifier && isOpen(*set))
            return set;
    }
    return nullptr;
}

void LRVLogTimer::startTrackWithIdentifier(const std::string& identifier) {
    // The unfinished interval is dropped, not closed, so its time is lost and an identifier has at
    // most one open interval: starts at 100 and 130 with a stop at 150 on the same day count 20 s.
    if (auto open = trackingDateSetWithIdentifier(identifier))
        accessDates_.erase(std::find(accessDates_.begin(), accessDates_.end(), open));
    accessDates_.push_back(std::make_shared<LRVLogDateSet>(identifier, timerNow()));
}

void LRVLogTimer::stopTrackWithIdentifier(const std::string& identifier) {
    auto open = trackingDateSetWithIdentifier(identifier);
    // An unmatched stop must leave lastAccessDate_ alone too, as the next day check relies on it.
    if (!open)
        return;
    // One clock reading serves the day check, the end and the new last access, so they cannot fall
    // on different sides of midnight.
    const double at = timerNow();
    const auto calendar = dayCalendar();
    if (!lastAccessDate_ || !calendar.isSameDay(*lastAccessDate_, at)) {
        // A new day: only today's part of the interval counts.
        auto today = std::make_shared<LRVLogDateSet>(identifier, calendar.startOfDay(at));
        today->setEndDateOrNil(at);
        accessDates_ = {today};
    } else {
        open->setEndDateOrNil(at);
    }
    lastAccessDate_ = at;
}

bool LRVLogTimer::isTracking() const {
    return !accessDates_.empty() && isOpen(*accessDates_.back());
}

int LRVLogTimer::stayedTimeType() const {
    const double at = timerNow();
    double total = 0;
    for (const auto& set : accessDates_) {
        if (!set->startDate())
            continue;
        // Intervals are added without merging, so overlapping ones count twice: two that run side
        // by side for 10 s add 20.
        total += set->endDateOrNil().value_or(at) - *set->startDate();
    }
    if (total < 0)
        return 0;
    // Each bound belongs to the class above it: 29.9 s gives 1 and 30 s gives 2.
    if (total < 30)
        return 1;
    if (total < 60)
        return 2;
    if (total < 180)
        return 3;
    if (total < 300)
        return 4;
    if (total < 600)
        return 5;
    return 6;
}

std::string LRVLogTimer::stayedTimeTypeString() const {
    int type = stayedTimeType();
    // 45 s is class 2 and gives "1"; 600 s is class 6 and gives "5".
    return type <= 1 ? "0" : std::to_string(type - 1);
}
