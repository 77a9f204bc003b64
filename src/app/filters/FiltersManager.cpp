/*
 * Keeps the ordered filter list in memory, loads it on first use and publishes a copy of it for
 * other threads after each insertion, removal or replacement. An edit changes the list first, then
 * publishes, then tells the observers, so an observer finds the list and the snapshot in
 * agreement. The edit methods here do not write the archive; save() does that separately. An order
 * kept by an earlier version is compared with its defaults and, when it has to be carried over,
 * rebuilt from the remote filters and installed through setFilters.
 */
#include "app/filters/FiltersManager.h"

#include <algorithm>

#include "app/filters/FilterDownloadOperation.h"
#include "app/filters/FiltersManagerObserver.h"
#include "app/filters/LirvaneFilter.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"

namespace json = foundation::json;

namespace {

constexpr const char* kChangedFlagKey = "FilterIsChangedFlagKey";
constexpr const char* kResolutionKey = "download_resolution";

std::optional<Json> readJsonResource(const std::string& name) {
    auto path = foundation::Bundle::main().pathForResource(name, "json");
    if (!path)
        return std::nullopt;
    auto bytes = foundation::FileManager::contentsAtPath(*path);
    if (!bytes)
        return std::nullopt;
    // The size is passed along because the file's bytes carry no terminating zero.
    return json::parse(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// The "keyStr" of a legacy order or switch entry (a dictionary).
const std::string* keyStrOfEntry(const foundation::ArchiveValue& entry) {
    const auto* members = entry.dictionary();
    if (!members)
        return nullptr;
    // The returned pointer refers to text held by the entry, so it may be used only while that
    // entry lives.
    auto it = members->find("keyStr");
    return it == members->end() ? nullptr : it->second.string();
}

// The static looks, with what their first render on a photo builds from the photo itself.
struct StaticLook {
    const char* name;
    FiltersManager::PhotoWork work;
};
// One table feeds both staticFilterNames_ and photoWorkOf, so a look added here is known to both;
// its order is also the order of the names.
constexpr StaticLook kStaticLooks[] = {
    {"ZEDEVAZ", FiltersManager::PhotoWork::None},
    {"Xross1", FiltersManager::PhotoWork::FromPixels},
    {"Xross2", FiltersManager::PhotoWork::AtHighlights},
    {"Xross3", FiltersManager::PhotoWork::AtHighlights},
    {"OldSweets", FiltersManager::PhotoWork::None},
    {"Fantasy", FiltersManager::PhotoWork::FromPixels},
};

std::vector<std::string> staticLookNames() {
    std::vector<std::string> names;
    for (const auto& look : kStaticLooks)
        names.emplace_back(look.name);
    return names;
}

}  // namespace

FiltersManager::PhotoWork FiltersManager::photoWorkOf(const std::string& staticFilter) {
    for (const auto& look : kStaticLooks) {
        if (staticFilter == look.name)
            return look.work;
    }
    // A name that is not in the table has nothing to prepare.
    return PhotoWork::None;
}

FiltersManager& FiltersManager::sharedManager() {
    return foundation::Shared<FiltersManager>::instance();
}

std::weak_ptr<FiltersManager> FiltersManager::weakSelf() {
    return foundation::Shared<FiltersManager>::pointer();
}

FiltersManager::FiltersManager()
    : staticFilterNames_(staticLookNames()),
      in0_(47.0f / 255.0f),
      in1_(127.0f / 255.0f),
      in2_(207.0f / 255.0f),
      fx0_(0.47f),
      fx1_(0.47f),
      fx2_(0.47f) {}

FiltersManager::~FiltersManager() {
    // The queue exists only once a download has asked for it. Operations that have not started
    // finish at once, while a started one runs on.
    if (downloadQueue_)
        downloadQueue_->cancelAllOperations();
}

// --- Loading ---

std::optional<FiltersManager::FilterList> FiltersManager::loadArchivedFilters() const {
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(filePath());
    // Anything but an array counts as no archive, which sends loadedFilters to the built-in list.
    if (!root || root->kind() != foundation::ArchiveValue::Kind::Array)
        return std::nullopt;
    return root->objectsAs<LirvaneFilter>();
}

FiltersManager::FilterList FiltersManager::loadBundledFilters() const {
    FilterList list;
    auto document = readJsonResource("filters");
    if (!document)
        return list;
    // A missing or empty list of resolutions leaves the stored value as it is.
    if (const Json* resolutions = json::get(*document, "resolutions");
        json::isArray(resolutions) && !resolutions->empty()) {
        UserDefaultManager::sharedManager().setArrayValue(
            *foundation::ArchiveValue::fromJson(*resolutions).elements(), kResolutionKey);
    }
    if (const Json* entries = json::get(*document, "filters"); json::isArray(entries)) {
        for (const Json& entry : *entries) {
            // An entry that yields no filter is skipped, so the list can be shorter than the
            // resource's array.
            if (auto filter = LirvaneFilter::initWithDictionary(entry))
                list.push_back(std::move(filter));
        }
    }
    return list;
}

FiltersManager::FilterList& FiltersManager::loadedFilters() {
    // The optional tells "not loaded" from "loaded but empty", so an empty list is not read from
    // disk again at every call.
    if (filters_)
        return *filters_;
    // A damaged archive reads as none: the built-in list stands in until the next save
    // replaces the file.
    if (auto archived = loadArchivedFilters()) {
        for (const auto& filter : *archived) {
            // A filter without recipes is the plain one, which must stay visible even if the
            // archive holds it as switched off.
            if (filter->recipes().empty())
                filter->setOn(true);
        }
        filters_ = std::move(*archived);
    } else {
        filters_ = loadBundledFilters();
    }
    // This also switches on the first plain filter, so it runs before the list is published to
    // other threads.
    visibleIndex_ = indexOfOriginalFilterWithinAnyFilters(*filters_);
    publishSnapshot();
    return *filters_;
}

void FiltersManager::publishSnapshot() {
    // Only the vector is copied; the filters in it are shared. A later insertion or removal leaves
    // an earlier snapshot untouched, but a change made to a filter object itself shows through it.
    snapshot_.store(std::make_shared<const FilterList>(*filters_));
}

std::shared_ptr<const FiltersManager::FilterList> FiltersManager::filtersSnapshot() const {
    auto snapshot = snapshot_.load();
    if (!snapshot && foundation::dispatch::isMainThread()) {
        // Loading belongs to the main thread; workers read whatever was published.
        const_cast<FiltersManager*>(this)->loadedFilters();
        snapshot = snapshot_.load();
    }
    // A worker that asks before the main thread has loaded the list gets an empty one, so callers
    // need no null check.
    if (!snapshot)
        snapshot = std::make_shared<const FilterList>();
    return snapshot;
}

std::shared_ptr<const FiltersManager::HighlightPoints> FiltersManager::lastImageHighlightPoints()
    const {
    return highlights_.load();
}

void FiltersManager::setLastImageHighlightPoints(HighlightPoints points) {
    // The points are replaced by a new object, never edited in place, so a reader that still holds
    // the earlier ones can finish with them.
    highlights_.store(std::make_shared<const HighlightPoints>(std::move(points)));
}

const FiltersManager::FilterList& FiltersManager::filters() {
    return loadedFilters();
}

void FiltersManager::setFilters(FilterList filters) {
    filters_ = std::move(filters);
    // The snapshot and the visible index are both brought up to date before the observers are
    // told, since they may read either one.
    publishSnapshot();
    calIndexOfOriginalFilterWithinVisibleFilters();
    tellReplaced();
}

std::size_t FiltersManager::countOfFilters() {
    return loadedFilters().size();
}

FiltersManager::Filter FiltersManager::objectInFiltersAtIndex(std::size_t index) {
    auto& list = loadedFilters();
    return index < list.size() ? list[index] : nullptr;
}

void FiltersManager::insertObject(Filter object, std::size_t inFiltersAtIndex) {
    auto& list = loadedFilters();
    // An index equal to the size is allowed and appends: with three filters, 3 adds at the end and
    // 4 does nothing.
    if (!object || inFiltersAtIndex > list.size())
        return;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(inFiltersAtIndex), std::move(object));
    publishSnapshot();
    tellChanged(FiltersChange::Insertion, inFiltersAtIndex);
}

void FiltersManager::removeObjectFromFiltersAtIndex(std::size_t index) {
    auto& list = loadedFilters();
    if (index >= list.size())
        return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    publishSnapshot();
    tellChanged(FiltersChange::Removal, index);
}

void FiltersManager::replaceObjectInFiltersAtIndex(std::size_t index, Filter withObject) {
    auto& list = loadedFilters();
    if (!withObject || index >= list.size())
        return;
    list[index] = std::move(withObject);
    publishSnapshot();
    tellChanged(FiltersChange::Replacement, index);
}

// --- Observers ---

void FiltersManager::addFiltersObserver(const std::shared_ptr<FiltersManagerObserver>& observer) {
    observers_.add(observer);
}

void FiltersManager::removeFiltersObserver(const FiltersManagerObserver* observer) {
    observers_.remove(observer);
}

void FiltersManager::tellReplaced() {
    // The loop runs over a snapshot of the observers, so one that adds or removes observers while
    // being told does not disturb it.
    for (const auto& observer : observers_.snapshot())
        observer->filtersManagerDidReplaceFilters(*this);
}

void FiltersManager::tellChanged(FiltersChange change, std::size_t index) {
    for (const auto& observer : observers_.snapshot())
        observer->filtersManagerDidChangeFilters(*this, change, index);
}

// --- Storage and flags ---

std::filesystem::path FiltersManager::filePath() {
    return foundation::Sandbox::caches() / "filters.dat";
}

bool FiltersManager::save() {
    // Saving does not trigger loading; without a list in memory, the file on disk stays untouched.
    if (!filters_)
        return false;
    // Replaced atomically, so a reader finds the old list or the new one; the main thread
    // does not wait for the device (a power cut may lose the latest change, never the file).
    const auto data =
        foundation::KeyedArchiver::archivedDataWithRootObject(foundation::ArchiveValue(*filters_));
    return foundation::FileManager::writeAtomicallyWithoutSync(data, filePath());
}

bool FiltersManager::isChanged() const {
    // The flag lives in the user defaults, not in the archive, so save() does not store it.
    return foundation::UserDefaults::standard().boolForKey(kChangedFlagKey);
}

void FiltersManager::setIsChanged(bool changed) {
    foundation::UserDefaults::standard().setBool(changed, kChangedFlagKey);
}

// --- The plain filter ---

long FiltersManager::originalIndex() {
    long index = 0;
    long position = 0;
    for (const auto& filter : loadedFilters()) {
        if (filter->recipes().empty()) {
            filter->setOn(true);
            // The loop does not stop here, so the last plain filter wins. The result counts
            // switched-off filters too: for A on, B off, plain, C on it is 2, whereas the visible
            // index is 1.
            index = position;
        }
        ++position;
    }
    return index;
}

long FiltersManager::indexOfOriginalFilterWithinAnyFilters(const FilterList& list) {
    long visible = 0;
    for (const auto& filter : list) {
        if (filter->recipes().empty()) {
            filter->setOn(true);
            return visible;
        }
        if (filter->on())
            ++visible;
    }
    return visible;
}

void FiltersManager::calIndexOfOriginalFilterWithinVisibleFilters() {
    // With no list loaded the index is 0; asking for it does not load the list.
    visibleIndex_ = filters_ ? indexOfOriginalFilterWithinAnyFilters(*filters_) : 0;
}

// --- The order of earlier versions ---

bool FiltersManager::checkSameOrder(
    const std::optional<foundation::ArchiveValue::Array>& order) const {
    // True means the order differs and has to be migrated. With no kept order, or no default list
    // to compare it with, there is nothing to migrate.
    if (!order)
        return false;
    auto document = readJsonResource("oldfilters");
    if (!document)
        return false;
    const Json* defaults = json::get(*document, "filters");
    const std::size_t defaultCount = json::isArray(defaults) ? defaults->size() : 0;
    // A different count settles it without comparing keys: nine kept entries against ten defaults
    // already count as a changed order.
    if (defaultCount != order->size())
        return true;
    if (defaultCount == 0)
        return false;
    for (std::size_t i = 0; i < defaultCount; ++i) {
        const std::string* stored = keyStrOfEntry((*order)[i]);
        const Json& expected = (*defaults)[i];
        // Position by position, an entry without a key or a default that is not text counts as a
        // difference. The type is tested before get_ref, which needs a string.
        if (!stored || !expected.is_string() || expected.get_ref<const std::string&>() != *stored)
            return true;
    }
    return false;
}

void FiltersManager::migrateLegacyOrder(const FilterList& remote) {
    // Marks the order as the user's own, so that later merges with the remote list can keep it.
    setIsChanged(true);
    auto& defaults = UserDefaultManager::sharedManager();
    const auto order = defaults.getArrayForKey("filterOrder");
    const auto switches = defaults.getArrayForKey("switchArray");
    FilterList migrated;
    // The result follows the kept order, not the remote one: remote a, b, c with kept b, a gives
    // b, a. Kept entries without a key, or whose key the remote list lacks, are passed over.
    for (const auto& entry : order.value_or(foundation::ArchiveValue::Array{})) {
        const std::string* key = keyStrOfEntry(entry);
        if (!key)
            continue;
        auto found = std::find_if(remote.begin(), remote.end(),
                                  [&](const Filter& f) { return f->keyStr() == *key; });
        if (found == remote.end())
            continue;
        // This is the remote list's own object, not a copy, so switching it off below is also seen
        // through `remote`.
        const Filter& filter = *found;
        if (switches) {
            auto flag = std::find_if(switches->begin(), switches->end(), [&](const auto& s) {
                const std::string* switchKey = keyStrOfEntry(s);
                return switchKey && *switchKey == *key;
            });
            if (flag != switches->end()) {
                // No null check is needed, because keyStrOfEntry finds a key only in a dictionary.
                const auto* members = flag->dictionary();
                auto value = members->find("flag");
                // A switch without a flag reads as off, as earlier versions read it.
                if (value == members->end() || !value->second.boolValue().value_or(false))
                    filter->setOn(false);
            }
        }
        migrated.push_back(filter);
    }
    setFilters(std::move(migrated));
}

// --- Incentive filters ---

void FiltersManager::enumerateAllIncentiveFilters(
    const std::function<void(const Filter&, bool* stop)>& block) {
    // The block may insert or remove filters in the manager without disturbing this loop. The copy
    // shares the filter objects, so changes the block makes to a filter do reach the list.
    const FilterList copy = loadedFilters();
    bool stop = false;
    for (const auto& filter : copy) {
        if (!filter->incentiveFlg().value_or(false))
            continue;
        block(filter, &stop);
        // Looked at only after the block returns, so the filter that asks to stop has itself been
        // handled.
        if (stop)
            break;
    }
}
