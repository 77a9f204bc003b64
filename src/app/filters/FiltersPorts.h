#pragma once

#include <memory>
#include <vector>

#include "app/usage/UsageLogPort.h"

class LirvaneFilter;

// What the filter screens reach outside the feature, wired once by the shell.
struct FiltersPorts {
    using FilterList = std::vector<std::shared_ptr<LirvaneFilter>>;

    // The filter list the strip shows, as the filter manager keeps it.
    class Library {
      public:
        virtual ~Library() = default;
        virtual const FilterList& filters() = 0;
        // Whether the filter's package is on the device.
        virtual bool isDownloadFilter(const LirvaneFilter& filter) = 0;
        // Takes `filters` as the list, saves it and tells the strip it changed.
        virtual void replaceFilters(FilterList filters) = 0;
        virtual void save() = 0;
    };

    // The incentives the member has earned.
    class Incentives {
      public:
        virtual ~Incentives() = default;
        virtual bool isUnlocked(long code) = 0;
    };

    using Log = UsageLogPort;

    std::shared_ptr<Library> library;
    std::shared_ptr<Incentives> incentives;
    std::shared_ptr<Log> log;
};
