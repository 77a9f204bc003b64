/*
 * Registers nibs and fetches cells under the identifier made of class name and sub-identifier, and
 * keeps one measuring cell per identifier for each table. The measuring cells live in a map
 * attached to the table itself, so tables do not share them. When the reuse queue has nothing, the
 * caller's factory makes the cell.
 */
#include "app/uikit/UITableView+LRVUtilities.h"

#include <map>

#include "platform/ui/Nib.h"

namespace LRVUtilities {

namespace {

// Only the address matters, as the key of the associated object; the value is not read.
const char kHeightCacheKey = 0;

using HeightCache = std::map<std::string, std::shared_ptr<ui::TableViewCell>>;

// The map is attached on first use, even when the first call only asks for the count, which is
// then 0.
HeightCache& heightCache(ui::TableView& table) {
    auto cache = std::static_pointer_cast<HeightCache>(table.associatedObject(&kHeightCacheKey));
    if (!cache) {
        cache = std::make_shared<HeightCache>();
        table.setAssociatedObject(&kHeightCacheKey, cache);
    }
    return *cache;
}

}  // namespace

bool registerTableViewCellNib(ui::TableView& table, const std::string& className,
                              const std::string& subIdentifier) {
    // Checked before registering, so a false result leaves the table untouched and the caller can
    // register the class instead.
    if (!nibWithNameExists(className))
        return false;
    table.registerNib(cachedNibWithName(className), className + subIdentifier);
    return true;
}

std::shared_ptr<ui::TableViewCell> dequeueReusableCell(ui::TableView& table,
                                                       const std::string& className,
                                                       const std::string& subIdentifier,
                                                       const TableCellFactory& factory) {
    const std::string identifier = className + subIdentifier;
    if (auto cell = table.dequeueReusableCellWithIdentifier(identifier))
        return cell;
    return factory(identifier);
}

std::shared_ptr<ui::TableViewCell> cellForQueryingHeight(ui::TableView& table,
                                                         const std::string& className,
                                                         const std::string& subIdentifier,
                                                         const TableCellFactory& factory) {
    const std::string identifier = className + subIdentifier;
    auto& cache = heightCache(table);
    // A reference into the map, so the assignment below also stores the cell for later calls.
    auto& cell = cache[identifier];
    if (!cell)
        cell = dequeueReusableCell(table, className, subIdentifier, factory);
    if (!cell)
        return nullptr;
    ui::Rect frame = cell->frame();
    // Set on each call, as the table's width may have changed since the cell was stored. Layout
    // has to follow the new width, or the measured height would belong to the old one.
    frame.size.width = table.bounds().width();
    cell->setFrame(frame);
    cell->layoutIfNeeded();
    return cell;
}

std::size_t cellHeightQueryingCacheCount(ui::TableView& table) {
    return heightCache(table).size();
}

}  // namespace LRVUtilities
