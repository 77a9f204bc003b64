#include "platform/kits/Predicate.h"

#include "platform/foundation/Json.h"

namespace kits {

Predicate::Predicate() = default;
Predicate::Predicate(const Predicate& other) = default;
Predicate::Predicate(Predicate&& other) noexcept = default;
Predicate& Predicate::operator=(const Predicate& other) = default;
Predicate& Predicate::operator=(Predicate&& other) noexcept = default;
Predicate::~Predicate() = default;

Predicate::Predicate(Kind kind, std::string field, std::vector<Json> values, Case c)
    : kind_(kind), field_(std::move(field)), values_(std::move(values)), case_(c) {}

Predicate Predicate::beginsWith(std::string field, std::string text, Case c) {
    return Predicate(Kind::BeginsWith, std::move(field), {Json(std::move(text))}, c);
}

Predicate Predicate::contains(std::string field, std::string text, Case c) {
    return Predicate(Kind::Contains, std::move(field), {Json(std::move(text))}, c);
}

Predicate Predicate::in(std::string field, std::vector<Json> values) {
    return Predicate(Kind::In, std::move(field), std::move(values), Case::Sensitive);
}

Predicate Predicate::greaterThan(std::string field, Json value) {
    return Predicate(Kind::Greater, std::move(field), {std::move(value)}, Case::Sensitive);
}

Predicate Predicate::lessThan(std::string field, Json value) {
    return Predicate(Kind::Less, std::move(field), {std::move(value)}, Case::Sensitive);
}

Predicate Predicate::equals(std::string field, Json value) {
    return Predicate(Kind::Equal, std::move(field), {std::move(value)}, Case::Sensitive);
}

Predicate Predicate::combine(Kind kind, const Predicate& a, const Predicate& b) {
    Predicate p;
    p.kind_ = kind;
    p.operands_ = {a, b};
    return p;
}

Predicate Predicate::operator&&(const Predicate& other) const {
    return combine(Kind::And, *this, other);
}

Predicate Predicate::operator||(const Predicate& other) const {
    return combine(Kind::Or, *this, other);
}

}  // namespace kits
