/*
 * Lets the user rearrange and switch filters on a private copy of the library's list. appear()
 * makes the copy, move() and setOn() change it, log each change and mark it as changed, and done()
 * gives it back to the library. Rows are checked against the copy, and the plain filter, the one
 * without recipes, is the fixed point from which logged places are counted.
 */
#include "app/filters/FilterOrderFlow.h"

#include "app/filters/LirvaneFilter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"

namespace {

// The list copied through the archive, so nothing done here reaches the library's
// filters before Done. A list that does not come back whole is copied filter by filter
// (the screen changes only switches and the order, never recipes).
std::vector<std::shared_ptr<LirvaneFilter>> orderCopy(
    const std::vector<std::shared_ptr<LirvaneFilter>>& list) {
    foundation::Error error;
    const auto data = foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue(list), &error);
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithData(data);
    if (root && root->kind() == foundation::ArchiveValue::Kind::Array) {
        auto copy = root->objectsAs<LirvaneFilter>();
        // Fewer objects than went in means some were lost on the way, and handing back such a copy
        // at Done would drop filters from the library.
        if (copy.size() == list.size())
            return copy;
    }
    std::vector<std::shared_ptr<LirvaneFilter>> copy;
    for (const auto& filter : list)
        copy.push_back(std::make_shared<LirvaneFilter>(*filter));
    return copy;
}

}  // namespace

FilterOrderFlow::FilterOrderFlow(FiltersPorts ports) : ports_(std::move(ports)) {}

void FilterOrderFlow::loaded() {
    ports_.library->save();
}

void FilterOrderFlow::appear() {
    list_ = orderCopy(ports_.library->filters());
}

bool FilterOrderFlow::holds(long row) const {
    return row >= 0 && row < static_cast<long>(list_.size());
}

long FilterOrderFlow::indexOfNormalFilter() const {
    for (std::size_t i = 0; i < list_.size(); ++i) {
        if (list_[i]->recipes().empty())
            return static_cast<long>(i);
    }
    return kNotFound;
}

bool FilterOrderFlow::canMove(long row) const {
    // With no plain filter the index is kNotFound, which matches no real row, so every row may
    // move.
    return row != indexOfNormalFilter();
}

FilterOrderFlow::Thumbnail FilterOrderFlow::thumbnailAt(long row) const {
    if (!holds(row) || row == indexOfNormalFilter())
        return Thumbnail::Plain;
    const auto& filter = *list_[static_cast<std::size_t>(row)];
    bool unlocked = true;
    // Codes start at 1; a missing code or 0 leaves the filter unlocked without asking the
    // incentives.
    if (const auto code = filter.incentiveIdentifier().value_or(0); code >= 1)
        unlocked = ports_.incentives->isUnlocked(static_cast<long>(code));
    const bool onDevice = ports_.library->isDownloadFilter(filter);
    // Being on the device outranks the lock. A flagged filter with code 3 that is still locked
    // shows Locked while its pictures are missing, but OnDevice once they are there.
    if (!onDevice && filter.incentiveFlg().value_or(false))
        return unlocked ? Thumbnail::Present : Thumbnail::Locked;
    return onDevice ? Thumbnail::OnDevice : Thumbnail::Present;
}

std::string FilterOrderFlow::placeText(long place) {
    return place >= 0 ? std::to_string(place) : "-" + std::to_string(-place);
}

bool FilterOrderFlow::move(long from, long to) {
    if (!holds(from) || !holds(to))
        return false;
    isChanged_ = true;
    // Places are distances to the plain filter, positive for rows before it. In A, plain, B, C,
    // moving C from row 3 to row 0 gives 1 - 3 = -2 before and, with the plain filter now at row
    // 2, 2 - 0 = 2 after.
    const long before = indexOfNormalFilter() - from;
    auto moved = list_[static_cast<std::size_t>(from)];
    // The row is taken out before it is put back, so `to` is its final position in the finished
    // list.
    list_.erase(list_.begin() + from);
    list_.insert(list_.begin() + to, moved);
    // The plain filter is looked up again because the move may have shifted it by one row.
    const long after = indexOfNormalFilter() - to;
    ports_.log->stamp(UsageEvent::FilterMoved,
                      Json{{"filter_type", moved->displayName().value_or("")},
                           {"before_place", placeText(before)},
                           {"after_place", placeText(after)}});
    return true;
}

bool FilterOrderFlow::setOn(long row, bool on) {
    if (row == indexOfNormalFilter() || !holds(row))
        return false;
    auto& filter = *list_[static_cast<std::size_t>(row)];
    filter.setOn(on);
    ports_.log->stamp(on ? UsageEvent::FilterShownInStrip : UsageEvent::FilterHiddenFromStrip,
                      Json{{"filter_type", filter.displayName().value_or("")}});
    isChanged_ = true;
    return true;
}

bool FilterOrderFlow::done() {
    if (!isChanged_)
        return false;
    ports_.library->replaceFilters(list_);
    ports_.log->stamp(UsageEvent::FilterOrderTapped, nullptr);
    return true;
}
