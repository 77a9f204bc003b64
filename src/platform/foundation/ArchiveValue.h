#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/foundation/JsonFwd.h"

namespace foundation {

class Coding;

// One node of an object graph as keyed archives hold it: nil, a truth value, a number
// whose kind is kept (32-bit signed, 32-bit unsigned, 64-bit signed, double), text,
// bytes, a date, an array, a dictionary with text keys, a set, an ordered set, or a model
// object (see Coding in KeyedArchive.h). Values are immutable and cheap to copy; the
// containers and bytes are shared between copies.
class ArchiveValue {
  public:
    enum class Kind {
        Nil,
        Bool,
        Int32,
        UInt32,
        Int64,
        Double,
        String,
        Data,
        Date,
        Array,
        Dictionary,
        Set,
        OrderedSet,
        Object
    };
    using Array = std::vector<ArchiveValue>;
    using Dictionary = std::map<std::string, ArchiveValue>;
    using Bytes = std::vector<std::uint8_t>;

    ArchiveValue() = default;
    ArchiveValue(std::nullptr_t) {}
    ArchiveValue(const char* text);
    ArchiveValue(std::string text);
    // nullopt is nil.
    ArchiveValue(const std::optional<std::string>& text);
    ArchiveValue(Array elements);
    ArchiveValue(Dictionary members);
    // A model object; a null pointer is nil.
    ArchiveValue(std::shared_ptr<Coding> object);
    template <class T,
              class = std::enable_if_t<std::is_base_of_v<Coding, T> && !std::is_same_v<T, Coding>>>
    ArchiveValue(std::shared_ptr<T> object)
        : ArchiveValue(std::static_pointer_cast<Coding>(std::move(object))) {}

    // An array of model objects.
    template <class T, class = std::enable_if_t<std::is_base_of_v<Coding, T>>>
    ArchiveValue(const std::vector<std::shared_ptr<T>>& list) : ArchiveValue(objects(list)) {}

    static ArchiveValue boolean(bool value);
    static ArchiveValue int32(std::int32_t value);
    static ArchiveValue uint32(std::uint32_t value);
    static ArchiveValue int64(std::int64_t value);
    static ArchiveValue real(double value);
    static ArchiveValue data(Bytes bytes);
    static ArchiveValue date(double secondsSince1970);
    // Sets keep the first of equal elements; a set's order means nothing.
    static ArchiveValue set(Array elements);
    static ArchiveValue orderedSet(Array elements);
    // An array of model objects.
    template <class T>
    static ArchiveValue objects(const std::vector<std::shared_ptr<T>>& objects) {
        Array elements;
        elements.reserve(objects.size());
        for (const auto& object : objects)
            elements.emplace_back(object);
        return ArchiveValue(std::move(elements));
    }

    // From a property-list value: integers become Int64, other numbers Double, tagged
    // data and dates (PropertyListTags.h) become Data and Date, null becomes Nil.
    static ArchiveValue fromJson(const Json& value);
    // The property-list value: sets become arrays, data and dates tagged, model objects
    // (which have none) null.
    Json toJson() const;

    Kind kind() const { return kind_; }
    bool isNil() const { return kind_ == Kind::Nil; }
    bool isNumber() const;

    // Readings; nullopt / nullptr when the value is not of a fitting kind.
    std::optional<bool> boolValue() const;             // Bool or any number (non-zero)
    std::optional<std::int64_t> integerValue() const;  // Bool or any number (truncated)
    std::optional<double> doubleValue() const;         // Bool or any number
    const std::string* string() const;
    const Bytes* bytes() const;
    std::optional<double> dateValue() const;
    // The elements of an array, a set or an ordered set.
    const Array* elements() const;
    const Dictionary* dictionary() const;
    const std::shared_ptr<Coding>& object() const;
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(object());
    }
    // The elements that are model objects of class T, in order.
    template <class T>
    std::vector<std::shared_ptr<T>> objectsAs() const {
        std::vector<std::shared_ptr<T>> result;
        if (const Array* list = elements()) {
            for (const auto& element : *list) {
                if (auto typed = element.objectAs<T>())
                    result.push_back(std::move(typed));
            }
        }
        return result;
    }

    // Deep equality; numbers only equal numbers of the same kind; sets compare
    // regardless of order; model objects compare by identity.
    bool operator==(const ArchiveValue& other) const;

  private:
    struct DateBox {
        double seconds;
        bool operator==(const DateBox&) const = default;
    };
    using Storage =
        std::variant<std::monostate, bool, std::int64_t, double, std::string,
                     std::shared_ptr<const Bytes>, DateBox, std::shared_ptr<const Array>,
                     std::shared_ptr<const Dictionary>, std::shared_ptr<Coding>>;
    ArchiveValue(Kind kind, Storage storage) : kind_(kind), storage_(std::move(storage)) {}

    Kind kind_ = Kind::Nil;
    Storage storage_;
};

}  // namespace foundation
