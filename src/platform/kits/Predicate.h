#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"

namespace kits {

// A condition on the fields of a record, built from the comparisons queries use. It is
// turned into SQL with bound parameters only: field names are checked against the record
// type, values never become SQL text.
class Predicate {
  public:
    enum class Kind { All, BeginsWith, Contains, In, Greater, Less, Equal, And, Or };
    enum class Case { Sensitive, Insensitive };

    // Matches every record.
    Predicate();
    // Out of line, where the JSON values' type is complete.
    Predicate(const Predicate& other);
    Predicate(Predicate&& other) noexcept;
    Predicate& operator=(const Predicate& other);
    Predicate& operator=(Predicate&& other) noexcept;
    ~Predicate();

    // Text comparisons, character for character ("%", "_" and quotes are ordinary
    // characters). The insensitive forms fold case over all of Unicode on both sides. An
    // empty text is a prefix of, and contained in, every text.
    static Predicate beginsWith(std::string field, std::string text, Case c = Case::Sensitive);
    static Predicate contains(std::string field, std::string text, Case c = Case::Sensitive);
    // The field equals one of `values`.
    static Predicate in(std::string field, std::vector<Json> values);
    static Predicate greaterThan(std::string field, Json value);
    static Predicate lessThan(std::string field, Json value);
    static Predicate equals(std::string field, Json value);

    Predicate operator&&(const Predicate& other) const;
    Predicate operator||(const Predicate& other) const;

    Kind kind() const { return kind_; }
    const std::string& field() const { return field_; }
    const std::vector<Json>& values() const { return values_; }
    Case caseMode() const { return case_; }
    const std::vector<Predicate>& operands() const { return operands_; }

  private:
    Predicate(Kind kind, std::string field, std::vector<Json> values, Case c);
    static Predicate combine(Kind kind, const Predicate& a, const Predicate& b);

    Kind kind_ = Kind::All;
    std::string field_;
    std::vector<Json> values_;
    Case case_ = Case::Sensitive;
    std::vector<Predicate> operands_;
};

}  // namespace kits
