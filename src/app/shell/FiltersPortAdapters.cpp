/*
 * Gives the filter screens and the camera's editor one adapter over the shared filter manager and
 * the incentives. Reads go straight to the manager's list, and changes are saved through it, so
 * both features see the same filters whichever adapter object they hold. Longer work, such as
 * downloads and the full sync, runs in the manager and comes back through callbacks.
 */
#include "app/shell/FiltersPortAdapters.h"

#include "app/camera/EditFilters.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/FiltersPorts.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/IncentiveDataManager.h"
#include "app/shell/SharedPorts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"

namespace {

FiltersManager& filtersManager() {
    return FiltersManager::sharedManager();
}

// The filter manager's list and the incentives that unlock its filters, as the filter screens
// and the editor reach them.
class FilterListAdapter final : public FiltersPorts::Library,
                                public FiltersPorts::Incentives,
                                public EditFilters {
  public:
    const FiltersPorts::FilterList& filters() override { return filtersManager().filters(); }
    bool isDownloadFilter(const LirvaneFilter& filter) override {
        return filtersManager().isDownloadFilter(filter);
    }
    // The new list is set before the save so that it is what gets stored, and the changed flag is
    // raised last, when the list is in place.
    void replaceFilters(FiltersPorts::FilterList filters) override {
        auto& manager = filtersManager();
        manager.setFilters(std::move(filters));
        manager.save();
        manager.setIsChanged(true);
    }
    void save() override { filtersManager().save(); }
    bool isUnlocked(long code) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(code);
    }
    // The same question as isUnlocked(), under the name the editor's interface gives it.
    bool isIncentiveComplete(long code) override { return isUnlocked(code); }

    Filter filterAt(long section) override {
        auto& manager = filtersManager();
        // Out of range gives null and not an error: with ten filters, 9 is the last one, while -1
        // and 10 give null. The negative test has to come before the cast to an unsigned index.
        if (section < 0 || section >= static_cast<long>(manager.countOfFilters()))
            return nullptr;
        return manager.objectInFiltersAtIndex(static_cast<std::size_t>(section));
    }
    long originalIndex() override { return filtersManager().originalIndex(); }
    long indexOfOriginalFilterWithinVisibleFilters() override {
        return filtersManager().indexOfOriginalFilterWithinVisibleFilters();
    }
    bool isDownloadFiltersThumbnails(const LirvaneFilter& filter) override {
        return filtersManager().isDownloadFiltersThumbnails(filter);
    }
    void addObserver(const std::shared_ptr<FiltersManagerObserver>& observer) override {
        filtersManager().addFiltersObserver(observer);
    }
    // Takes a plain pointer, which an observer can still pass from its own destructor, when no
    // shared pointer to it can be had.
    void removeObserver(const FiltersManagerObserver* observer) override {
        filtersManager().removeFiltersObserver(observer);
    }
    void download(const Filter& filter, std::function<void()> done) override {
        filtersManager().makeAndAddDownloadOperationWithFilter(
            filter, foundation::QueuePriority::High, std::move(done));
    }
    // Runs the steps one after another, each started by the success of the one before: the filter
    // directory, the filter data, the thumbnails, then all downloads. The blocks capture no
    // manager but ask for it again at each step.
    void syncAll() override {
        // A failed step ends the chain; the next activation tries again.
        auto logError = [](const foundation::Error&) {};
        filtersManager().checkAndChangeDirectoryForNewFitersWithCompleteHandler(
            [logError] {
                filtersManager().startSyncFilterDataWithCompleteHandler(
                    [] {
                        filtersManager().startSyncFiltersThumbnailsWithCompleteHandler([] {
                            // The downloads start two seconds after the thumbnails are done, and
                            // their progress isn't shown anywhere.
                            foundation::dispatch::after(2.0, [] {
                                filtersManager().startDownloadAllFiltersWithProgress(
                                    [](long, long) {});
                            });
                        });
                    },
                    logError);
            },
            logError);
    }
    // Clears the flag on the filter objects in place. Each identifier is matched with the first
    // filter that carries it, and one that matches none is passed over. The list is saved once at
    // the end, not for each filter, and also when no identifier was given.
    void clearNewMarks(const std::vector<std::int64_t>& identifiers) override {
        auto& manager = filtersManager();
        for (auto identifier : identifiers) {
            for (const auto& filter : manager.filters()) {
                if (filter->identifier() == identifier) {
                    filter->setNewFlag(false);
                    break;
                }
            }
        }
        manager.save();
    }
    void analyse(const std::shared_ptr<const graphics::Image>& image) override {
        FiltersManager::preparePhoto(image);
    }
};

}  // namespace

FiltersPorts FiltersPortAdapters::make() {
    auto list = std::make_shared<FilterListAdapter>();
    FiltersPorts ports;
    ports.library = list;
    ports.incentives = list;
    ports.log = SharedPorts::usageLog();
    return ports;
}

// A separate object from the one make() builds. The two can't drift apart, because the list lives
// in the manager and not in the adapter.
std::shared_ptr<EditFilters> FiltersPortAdapters::editorFilters() {
    return std::make_shared<FilterListAdapter>();
}
