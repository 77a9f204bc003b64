/*
 * Keeps a query together with the rows it last returned, and runs it only when someone asks. Each
 * reader calls refresh() first, which compares the database's write counter with the one noted at
 * the last fetch. Sorting builds a separate result that starts with nothing read.
 */
#include "platform/kits/ObjectResults.h"

#include "platform/foundation/Json.h"
#include "platform/kits/ObjectDatabase.h"

namespace kits {

ObjectResults::ObjectResults(std::shared_ptr<ObjectDatabase> database, std::string type,
                             Predicate predicate, std::string sortField, bool ascending)
    : database_(std::move(database)),
      type_(std::move(type)),
      predicate_(std::move(predicate)),
      sortField_(std::move(sortField)),
      ascending_(ascending) {}

ObjectResults::ObjectResults(const ObjectResults& other) = default;
ObjectResults::ObjectResults(ObjectResults&& other) noexcept = default;
ObjectResults& ObjectResults::operator=(const ObjectResults& other) = default;
ObjectResults& ObjectResults::operator=(ObjectResults&& other) noexcept = default;
ObjectResults::~ObjectResults() = default;

void ObjectResults::refresh() const {
    if (!database_) {
        rows_.clear();
        return;
    }
    // Taken before the fetch, so a write that lands between the two leaves readAt_ behind the
    // counter and the next read fetches again.
    const auto generation = database_->generation();
    if (readAt_ && *readAt_ == generation) {
        return;
    }
    foundation::Error error;
    error_.reset();
    rows_ = database_->fetch(type_, predicate_, sortField_, ascending_, &error);
    if (!error.domain.empty()) {
        error_ = error;
    }
    // Noted after a failed fetch too: the error stays and the query is not tried again until the
    // counter moves.
    readAt_ = generation;
}

std::size_t ObjectResults::count() const {
    refresh();
    return rows_.size();
}

std::optional<Json> ObjectResults::at(std::size_t index) const {
    refresh();
    if (index >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[index];
}

std::vector<Json> ObjectResults::all() const {
    refresh();
    return rows_;
}

ObjectResults ObjectResults::sorted(std::string field, bool ascending) const {
    return ObjectResults(database_, type_, predicate_, std::move(field), ascending);
}

std::optional<foundation::Error> ObjectResults::error() const {
    refresh();
    return error_;
}

}  // namespace kits
