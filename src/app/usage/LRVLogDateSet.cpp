/*
 * Sets the archive form of a timer interval: each date is written only when set, so an open
 * interval is stored without an end and reads back still open.
 */
#include "app/usage/LRVLogDateSet.h"

namespace {
const bool logDateSetRegistered = foundation::Coding::registerClass<LRVLogDateSet>("LRVLogDateSet");
}

LRVLogDateSet::LRVLogDateSet(std::string identifier, double startDate)
    : identifier_(std::move(identifier)), startDate_(startDate) {}

void LRVLogDateSet::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(identifier_, "identifier");
    if (startDate_)
        coder.encodeObject(foundation::ArchiveValue::date(*startDate_), "startDate");
    if (endDateOrNil_)
        coder.encodeObject(foundation::ArchiveValue::date(*endDateOrNil_), "endDateOrNil");
}

void LRVLogDateSet::initWithCoder(foundation::KeyedUnarchiver& coder) {
    // An entry without an identifier still decodes, with an empty one.
    identifier_ = coder.decodeString("identifier").value_or("");
    startDate_ = coder.decodeDate("startDate");
    endDateOrNil_ = coder.decodeDate("endDateOrNil");
}
