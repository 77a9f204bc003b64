#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/kits/Predicate.h"

namespace kits {

class ObjectDatabase;

// The live result of a query: count and element at index read the database again after
// any write made since the last read, so a screen holding a result sees later writes.
// A query that cannot run (an unknown field, say) is empty and keeps its error.
class ObjectResults {
  public:
    ObjectResults(std::shared_ptr<ObjectDatabase> database, std::string type, Predicate predicate,
                  std::string sortField = {}, bool ascending = true);
    // Out of line, where the JSON rows' type is complete.
    ObjectResults(const ObjectResults& other);
    ObjectResults(ObjectResults&& other) noexcept;
    ObjectResults& operator=(const ObjectResults& other);
    ObjectResults& operator=(ObjectResults&& other) noexcept;
    ~ObjectResults();

    std::size_t count() const;
    // nullopt when the index is past the end.
    std::optional<Json> at(std::size_t index) const;
    std::vector<Json> all() const;
    // The same query sorted by a field; ties keep insertion order.
    ObjectResults sorted(std::string field, bool ascending) const;
    std::optional<foundation::Error> error() const;

  private:
    void refresh() const;

    std::shared_ptr<ObjectDatabase> database_;
    std::string type_;
    Predicate predicate_;
    std::string sortField_;
    bool ascending_ = true;
    mutable std::vector<Json> rows_;
    mutable std::optional<foundation::Error> error_;
    mutable std::optional<std::uint64_t> readAt_;
};

}  // namespace kits
