#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace kits {

// The kinds of value a record field holds. Dates are seconds since 1970 (the clock's time).
enum class FieldType { Text, Integer, Real, Bool, Date };

struct FieldSchema {
    std::string name;
    FieldType type = FieldType::Text;
    // The value a new record takes when it is not given. Null means "the type's zero"
    // (empty text, 0, false), except that `defaultIsNow` gives a date field the clock's
    // time when the record is made.
    Json defaultValue = nullptr;
    bool defaultIsNow = false;
};

// A record type: its name, the name of its primary-key field (one of `fields`) and its
// fields. Names are identifiers: a letter or "_", then letters, digits or "_".
struct RecordSchema {
    std::string name;
    std::string primaryKey;
    std::vector<FieldSchema> fields;

    const FieldSchema* field(const std::string& fieldName) const;
};

}  // namespace kits
