#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/KeyedArchive.h"

// Base of every JSON model. A model is made from a service dictionary (nothing at all for
// a value that is not a dictionary) or read back from a keyed archive.
//
// Values are read leniently: a JSON null or a missing key leaves a property absent; a
// number property takes a number, or the number a text reads as; a text property takes a
// text, or the decimal text of a number or a truth value; a value of any other kind (an
// array where text is expected, ...) reads as absent.
class ModelObject : public foundation::Coding {
  public:
    ModelObject() = default;
    ~ModelObject() override = default;

    // A plain empty object for a dictionary, nullptr for anything else.
    static std::shared_ptr<ModelObject> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;
    static bool supportsSecureCodingForClass() { return true; }

    // The service's date: the first 19 characters read as "yyyy-MM-dd HH:mm:ss" in GMT
    // (Gregorian calendar, system locale); nullopt for no text or text that does not match.
    static std::optional<double> dateFromString(const std::optional<std::string>& text);

    // The `T` models of the dictionaries listed under `key`, in order (entries that are not
    // dictionaries skipped); empty when `key` holds no array.
    template <class T>
    static std::vector<std::shared_ptr<T>> listForKey(const Json& JSON, std::string_view key) {
        std::vector<std::shared_ptr<T>> result;
        const Json* list = foundation::json::get(JSON, key);
        if (!list || !list->is_array())
            return result;
        result.reserve(list->size());
        for (const auto& entry : *list) {
            if (auto object = T::initWithDictionary(entry))
                result.push_back(std::move(object));
        }
        return result;
    }

  protected:
    // Reads the dictionary's keys into this object; only called with a dictionary.
    virtual void loadDictionary(const Json& dictionary) {}

    // Makes a T from a dictionary: nullptr for anything else.
    template <class T>
    static std::shared_ptr<T> make(const Json& dictionary) {
        if (!dictionary.is_object())
            return nullptr;
        auto object = std::make_shared<T>();
        static_cast<ModelObject&>(*object).loadDictionary(dictionary);
        return object;
    }

    // Lenient JSON reads (see above).
    static std::optional<std::int64_t> numberForKey(const Json& dictionary, const char* key);
    static std::optional<std::string> stringForKey(const Json& dictionary, const char* key);
    // A number or truth value read as a truth value; absent when it is neither.
    static std::optional<bool> flagForKey(const Json& dictionary, const char* key);
    static bool boolForKey(const Json& dictionary, const char* key);
    // The array as sent; absent for anything else.
    static std::optional<Json> arrayForKey(const Json& dictionary, const char* key);

    // Archive reads and writes of absent-able values.
    static void encodeNumber(foundation::KeyedArchiver& coder,
                             const std::optional<std::int64_t>& value, const char* key);
    static void encodeFlag(foundation::KeyedArchiver& coder, const std::optional<bool>& value,
                           const char* key);
    static void encodeDate(foundation::KeyedArchiver& coder, const std::optional<double>& value,
                           const char* key);
    static std::optional<std::int64_t> decodeNumber(foundation::KeyedUnarchiver& coder,
                                                    const char* key);
    static std::optional<bool> decodeFlag(foundation::KeyedUnarchiver& coder, const char* key);
    static std::optional<Json> decodeJsonArray(foundation::KeyedUnarchiver& coder, const char* key);
};
