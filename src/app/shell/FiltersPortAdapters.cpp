#include "app/shell/FiltersPortAdapters.h"

#include "app/filters/FiltersManager.h"
#include "app/filters/FiltersPorts.h"
#include "app/service/IncentiveDataManager.h"
#include "app/shell/SharedUsageLogPort.h"

namespace {

class FilterLibraryAdapter final : public FiltersPorts::Library {
  public:
    const FiltersPorts::FilterList& filters() override {
        return FiltersManager::sharedManager().filters();
    }
    bool isDownloadFilter(const LirvaneFilter& filter) override {
        return FiltersManager::sharedManager().isDownloadFilter(filter);
    }
    void replaceFilters(FiltersPorts::FilterList filters) override {
        auto& manager = FiltersManager::sharedManager();
        manager.setFilters(std::move(filters));
        manager.save();
        manager.setIsChanged(true);
    }
    void save() override { FiltersManager::sharedManager().save(); }
};

class FilterIncentivesAdapter final : public FiltersPorts::Incentives {
  public:
    bool isUnlocked(long code) override {
        return IncentiveDataManager::sharedManager().checkCompleteAction(code);
    }
};

}  // namespace

FiltersPorts FiltersPortAdapters::make() {
    FiltersPorts ports;
    ports.library = std::make_shared<FilterLibraryAdapter>();
    ports.incentives = std::make_shared<FilterIncentivesAdapter>();
    ports.log = std::make_shared<SharedUsageLogPort<FiltersPorts::Log>>();
    return ports;
}
