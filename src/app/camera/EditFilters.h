#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FiltersManagerObserver;
class LirvaneFilter;
namespace graphics {
class Image;
}

// The shared filter list as the editor and its strip reach it.
class EditFilters {
  public:
    using Filter = std::shared_ptr<LirvaneFilter>;
    virtual ~EditFilters() = default;

    // The whole list, switched off filters included, in the user's order.
    virtual const std::vector<Filter>& filters() = 0;
    // The filter of a strip section (none outside the list).
    virtual Filter filterAt(long section) = 0;
    // The plain filter's place in the whole list and among the switched-on filters.
    virtual long originalIndex() = 0;
    virtual long indexOfOriginalFilterWithinVisibleFilters() = 0;
    // Whether the filter's package, and its thumbnails, are on the device.
    virtual bool isDownloadFilter(const LirvaneFilter& filter) = 0;
    virtual bool isDownloadFiltersThumbnails(const LirvaneFilter& filter) = 0;
    // Whether the action that unlocks the filters of incentive `code` is done.
    virtual bool isIncentiveComplete(long code) = 0;
    // Observers of the list (held weakly).
    virtual void addObserver(const std::shared_ptr<FiltersManagerObserver>& observer) = 0;
    virtual void removeObserver(const FiltersManagerObserver* observer) = 0;

    // Fetches the filter's package at high priority; `done` whatever the end.
    virtual void download(const Filter& filter, std::function<void()> done) = 0;
    // The list, then the thumbnails, then (a little later) every package, from the service;
    // a failed step ends the chain.
    virtual void syncAll() = 0;
    // The filters tried lose their "new" mark, and the list is stored.
    virtual void clearNewMarks(const std::vector<std::int64_t>& identifiers) = 0;
    // The photo's levels and highlights, measured in the background for later renders, and
    // what the looks build from the photo itself, built meanwhile.
    virtual void analyse(const std::shared_ptr<const graphics::Image>& photo) = 0;
};
