/*
 * Builds, reads, compares and converts a tagged value: kind_ says what it is and storage_ holds
 * the payload. Several kinds share one storage type, so the two must be set together, and a reader
 * that looks at the storage alone cannot tell those kinds apart. Reading a value as the wrong type
 * gives an empty result instead of throwing. fromJson and toJson walk nested values recursively
 * and lean on the plist helpers for data and dates, which JSON has no types for.
 */
#include "platform/foundation/ArchiveValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyListTags.h"

namespace foundation {
namespace {

// Keeps the first of equal elements, in the order given: [1, 2, 1] becomes [1, 2]. The linear
// search needs nothing but operator==, at a cost that grows with the square of the count.
ArchiveValue::Array unique(ArchiveValue::Array elements) {
    ArchiveValue::Array kept;
    kept.reserve(elements.size());
    for (auto& element : elements) {
        if (std::find(kept.begin(), kept.end(), element) == kept.end()) {
            kept.push_back(std::move(element));
        }
    }
    return kept;
}

// object() returns a reference, so its empty answer has to outlive the call.
const std::shared_ptr<Coding>& noObject() {
    static const std::shared_ptr<Coding> none;
    return none;
}

}  // namespace

// A std::string must not be built from a null pointer, so null text gives the default value
// instead.
ArchiveValue::ArchiveValue(const char* text)
    : ArchiveValue(text ? ArchiveValue(std::string(text)) : ArchiveValue()) {}

ArchiveValue::ArchiveValue(std::string text) : kind_(Kind::String), storage_(std::move(text)) {}

ArchiveValue::ArchiveValue(const std::optional<std::string>& text)
    : ArchiveValue(text ? ArchiveValue(*text) : ArchiveValue()) {}

ArchiveValue::ArchiveValue(Array elements)
    : kind_(Kind::Array), storage_(std::make_shared<const Array>(std::move(elements))) {}

ArchiveValue::ArchiveValue(Dictionary members)
    : kind_(Kind::Dictionary), storage_(std::make_shared<const Dictionary>(std::move(members))) {}

// A null pointer leaves the default kind in place, so Kind::Object is set only along with a real
// object.
ArchiveValue::ArchiveValue(std::shared_ptr<Coding> object) {
    if (object) {
        kind_ = Kind::Object;
        storage_ = std::move(object);
    }
}

ArchiveValue ArchiveValue::boolean(bool value) {
    return {Kind::Bool, Storage(std::in_place_type<bool>, value)};
}
ArchiveValue ArchiveValue::int32(std::int32_t value) {
    return {Kind::Int32, Storage(std::in_place_type<std::int64_t>, value)};
}
// Widened to the signed 64-bit alternative, which holds the full range up to 4294967295; kind_
// alone remembers the width.
ArchiveValue ArchiveValue::uint32(std::uint32_t value) {
    return {Kind::UInt32, Storage(std::in_place_type<std::int64_t>, value)};
}
ArchiveValue ArchiveValue::int64(std::int64_t value) {
    return {Kind::Int64, Storage(std::in_place_type<std::int64_t>, value)};
}
ArchiveValue ArchiveValue::real(double value) {
    return {Kind::Double, Storage(std::in_place_type<double>, value)};
}
ArchiveValue ArchiveValue::data(Bytes bytes) {
    return {Kind::Data, std::make_shared<const Bytes>(std::move(bytes))};
}
// The box gives dates a storage type of their own, so dateValue() cannot mistake a plain double
// for one.
ArchiveValue ArchiveValue::date(double secondsSince1970) {
    return {Kind::Date, DateBox{secondsSince1970}};
}
// Duplicates must go here, because the comparison of sets in operator== relies on there being
// none.
ArchiveValue ArchiveValue::set(Array elements) {
    return {Kind::Set, std::make_shared<const Array>(unique(std::move(elements)))};
}
ArchiveValue ArchiveValue::orderedSet(Array elements) {
    return {Kind::OrderedSet, std::make_shared<const Array>(unique(std::move(elements)))};
}

ArchiveValue ArchiveValue::fromJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean:
            return boolean(value.get<bool>());
        case Json::value_t::number_integer:
            return int64(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            auto n = value.get<std::uint64_t>();
            // Int64 holds values up to 9223372036854775807; anything above becomes a double, which
            // may round it but keeps its size and sign.
            if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return int64(static_cast<std::int64_t>(n));
            }
            return real(static_cast<double>(n));
        }
        case Json::value_t::number_float:
            return real(value.get<double>());
        case Json::value_t::string:
            return ArchiveValue(value.get<std::string>());
        case Json::value_t::binary:
            return data(value.get_binary());
        case Json::value_t::array: {
            Array elements;
            elements.reserve(value.size());
            for (const auto& element : value)
                elements.push_back(fromJson(element));
            return ArchiveValue(std::move(elements));
        }
        case Json::value_t::object: {
            // The forms toJson() writes for data and dates are objects too, so they are tried
            // first; otherwise they would come back as plain dictionaries.
            if (auto bytes = plist::dataFromValue(value))
                return data(std::move(*bytes));
            if (auto seconds = plist::dateFromValue(value))
                return date(*seconds);
            Dictionary members;
            for (auto it = value.begin(); it != value.end(); ++it) {
                members.emplace(it.key(), fromJson(*it));
            }
            return ArchiveValue(std::move(members));
        }
        default:
            return {};
    }
}

// Part of the kind is lost on the way: read back with fromJson(), an Int32 or UInt32 becomes an
// Int64, and a set or ordered set becomes an array. An object has no JSON form and is written as
// null.
Json ArchiveValue::toJson() const {
    switch (kind_) {
        case Kind::Nil:
        case Kind::Object:
            return nullptr;
        case Kind::Bool:
            return std::get<bool>(storage_);
        case Kind::Int32:
        case Kind::UInt32:
        case Kind::Int64:
            return std::get<std::int64_t>(storage_);
        case Kind::Double:
            return std::get<double>(storage_);
        case Kind::String:
            return std::get<std::string>(storage_);
        case Kind::Data:
            return plist::dataValue(*std::get<std::shared_ptr<const Bytes>>(storage_));
        case Kind::Date:
            return plist::dateValue(std::get<DateBox>(storage_).seconds);
        case Kind::Array:
        case Kind::Set:
        case Kind::OrderedSet: {
            Json list = Json::array();
            for (const auto& element : *elements())
                list.push_back(element.toJson());
            return list;
        }
        case Kind::Dictionary: {
            Json object = Json::object();
            for (const auto& [key, member] : *dictionary())
                object[key] = member.toJson();
            return object;
        }
    }
    return nullptr;
}

// Bool is not counted as a number here, though doubleValue() and integerValue() read it as 1 or 0.
bool ArchiveValue::isNumber() const {
    return kind_ == Kind::Int32 || kind_ == Kind::UInt32 || kind_ == Kind::Int64 ||
           kind_ == Kind::Double;
}

std::optional<double> ArchiveValue::doubleValue() const {
    if (kind_ == Kind::Bool)
        return std::get<bool>(storage_) ? 1.0 : 0.0;
    if (kind_ == Kind::Double)
        return std::get<double>(storage_);
    // Double has returned above, so what is left are the integer kinds, all stored as 64 bits.
    // Beyond 2^53 the result may be rounded.
    if (isNumber())
        return static_cast<double>(std::get<std::int64_t>(storage_));
    return std::nullopt;
}

std::optional<bool> ArchiveValue::boolValue() const {
    auto number = doubleValue();
    if (!number)
        return std::nullopt;
    // NaN differs from zero and so reads as true.
    return *number != 0;
}

std::optional<std::int64_t> ArchiveValue::integerValue() const {
    if (kind_ == Kind::Bool)
        return std::get<bool>(storage_) ? 1 : 0;
    if (kind_ == Kind::Double) {
        double d = std::get<double>(storage_);
        // Casting a double that does not fit the integer is undefined behaviour, so NaN and the
        // infinities give 0 and large values are held at the limits.
        if (!std::isfinite(d))
            return 0;
        // The bound lies a little below 2^63 (about 9.223e18), so what passes both tests fits;
        // 9.21e18 already gives the maximum.
        if (d >= 9.2e18)
            return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<std::int64_t>::min();
        // The fraction is cut off toward zero: -2.7 gives -2.
        return static_cast<std::int64_t>(d);
    }
    if (isNumber())
        return std::get<std::int64_t>(storage_);
    return std::nullopt;
}

const std::string* ArchiveValue::string() const {
    return std::get_if<std::string>(&storage_);
}

const ArchiveValue::Bytes* ArchiveValue::bytes() const {
    auto* shared = std::get_if<std::shared_ptr<const Bytes>>(&storage_);
    return shared ? shared->get() : nullptr;
}

std::optional<double> ArchiveValue::dateValue() const {
    if (auto* box = std::get_if<DateBox>(&storage_))
        return box->seconds;
    return std::nullopt;
}

// Answers for arrays, sets and ordered sets alike, as they share a storage type; a caller that
// cares which it is must check the kind.
const ArchiveValue::Array* ArchiveValue::elements() const {
    auto* shared = std::get_if<std::shared_ptr<const Array>>(&storage_);
    return shared ? shared->get() : nullptr;
}

const ArchiveValue::Dictionary* ArchiveValue::dictionary() const {
    auto* shared = std::get_if<std::shared_ptr<const Dictionary>>(&storage_);
    return shared ? shared->get() : nullptr;
}

const std::shared_ptr<Coding>& ArchiveValue::object() const {
    auto* shared = std::get_if<std::shared_ptr<Coding>>(&storage_);
    return shared ? *shared : noObject();
}

bool ArchiveValue::operator==(const ArchiveValue& other) const {
    // Values of different kinds are never equal, even when the numbers agree: an Int32 of 1
    // differs from an Int64 of 1. Past this test both sides hold the same storage type, which the
    // dereferences below need.
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
        case Kind::Nil:
            return true;
        // Shared pointers compare by address, so bytes and containers are compared through their
        // contents.
        case Kind::Data:
            return *bytes() == *other.bytes();
        case Kind::Date:
            return *dateValue() == *other.dateValue();
        case Kind::Array:
        case Kind::OrderedSet:
            return *elements() == *other.elements();
        case Kind::Set: {
            const Array& mine = *elements();
            const Array& theirs = *other.elements();
            if (mine.size() != theirs.size())
                return false;
            // Looking one way is enough: the sizes match and neither side has duplicates, so if
            // each of mine is in theirs, nothing of theirs is left over. Order does not matter.
            return std::all_of(mine.begin(), mine.end(), [&](const ArchiveValue& element) {
                return std::find(theirs.begin(), theirs.end(), element) != theirs.end();
            });
        }
        case Kind::Dictionary:
            return *dictionary() == *other.dictionary();
        default:
            // Numbers, booleans and strings compare by value here, but objects by pointer: two
            // separate objects differ even with the same contents.
            return storage_ == other.storage_;
    }
}

}  // namespace foundation
