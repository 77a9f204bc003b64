#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/WeakSet.h"

namespace foundation {
template <class T>
class Shared;
}

class FilterDownloadOperation;
class FiltersManagerObserver;
enum class FiltersChange;
class LirvaneFilter;

inline constexpr const char* kNotificationFilterDownloaded = "kNotificationFilterDownloaded";
inline constexpr const char* kNotificationFilterThumbnailDownLoaded =
    "kNotificationFilterThumbnailDownLoaded";

// The filter manager: the ordered filter list every strip, editor and render reads, its
// archive and the user's order, the merge with the list on cloud storage, the package
// downloads and thumbnail packs, and the move of the filter folder of earlier versions.
//
// The list, its observers and every handler live on the main thread; downloads, unpacking
// and the folder move run on workers and hand their results back there.
class FiltersManager {
  public:
    using Filter = std::shared_ptr<LirvaneFilter>;
    using FilterList = std::vector<Filter>;
    using CompleteHandler = std::function<void()>;
    using FailHandler = std::function<void(const foundation::Error& error)>;
    // (finished, total)
    using Progress = std::function<void(long finished, long total)>;
    // x, y and weight (0 to 5) of a bright pixel of the 640 × 640 photo.
    using HighlightPoint = std::array<std::int32_t, 3>;

    static FiltersManager& sharedManager();
    ~FiltersManager();

    // --- The list and the user's order ---

    // The list, loaded on first read: the archive "filters.dat", else the resource
    // "filters.json", else empty.
    const FilterList& filters();
    // Replaces the list and tells the observers.
    void setFilters(FilterList filters);
    std::size_t countOfFilters();
    Filter objectInFiltersAtIndex(std::size_t index);
    void insertObject(Filter object, std::size_t inFiltersAtIndex);
    void removeObjectFromFiltersAtIndex(std::size_t index);
    void replaceObjectInFiltersAtIndex(std::size_t index, Filter withObject);

    void addFiltersObserver(const std::shared_ptr<FiltersManagerObserver>& observer);
    void removeFiltersObserver(const FiltersManagerObserver* observer);

    // C/filters.dat
    static std::filesystem::path filePath();
    // Archives the list atomically; false when no list has been loaded or set, or the
    // write failed (the previous file stays).
    bool save();

    // "FilterIsChangedFlagKey": the user has arranged the list.
    bool isChanged() const;
    void setIsChanged(bool changed);

    // The position of the last plain filter in the whole list (each plain filter is
    // switched on on the way); 0 when there is none.
    long originalIndex();
    long indexOfOriginalFilterWithinVisibleFilters() const { return visibleIndex_; }
    // The number of switched-on filters before the first plain filter of `list` (which is
    // switched on); all of them when there is none.
    static long indexOfOriginalFilterWithinAnyFilters(const FilterList& list);
    void calIndexOfOriginalFilterWithinVisibleFilters();

    const std::vector<HighlightPoint>& lastImageHighlightPoints() const { return highlights_; }
    void setLastImageHighlightPoints(std::vector<HighlightPoint> points) {
        highlights_ = std::move(points);
    }
    const std::vector<std::string>& staticFilterNames() const { return staticFilterNames_; }
    float in0() const { return in0_; }
    float in1() const { return in1_; }
    float in2() const { return in2_; }
    float fx0() const { return fx0_; }
    float fx1() const { return fx1_; }
    float fx2() const { return fx2_; }

    // Whether an order kept by an earlier version ("filterOrder") differs from that
    // version's default order (the resource "oldfilters.json") and must be migrated.
    bool checkSameOrder(const std::optional<foundation::ArchiveValue::Array>& order) const;
    // Replaces the list by the filters of `remote` in the kept order, with the kept switches.
    void migrateLegacyOrder(const FilterList& remote);

    // --- The list on cloud storage ---

    // Fetches the remote list and merges it. Exactly one handler runs, on the main thread.
    void startSyncFilterDataWithCompleteHandler(CompleteHandler completeHandler,
                                                FailHandler failHandler);
    // Merges a remote list into the list, replaces it and saves it.
    void syncFilterData(const FilterList& remote);
    // The merge itself: what the list becomes (`changed`: the user's order stays).
    static FilterList mergedFilters(const FilterList& local, const FilterList& remote,
                                    bool changed);

    // --- Packages ---

    foundation::OperationQueue& filterDownloadQueue();
    // Queues a download, at the lowest priority, for every allowed filter that lacks its
    // package; `progress` is told (finished, total) as each one ends.
    void startDownloadAllFiltersWithProgress(Progress progress);
    // Queues a download of the filter's package; the handler runs on the main thread once
    // the download has ended, also after a cancellation.
    std::shared_ptr<FilterDownloadOperation> makeAndAddDownloadOperationWithFilter(
        const Filter& filter, foundation::QueuePriority withPriority,
        CompleteHandler completeHandler);
    // The first queued operation of this very filter object.
    std::shared_ptr<FilterDownloadOperation> moveSameOperationWithFilter(
        const Filter& filter) const;
    // Whether the filter's pictures are on the device.
    bool isDownloadFilter(const LirvaneFilter& filter) const;
    // Whether the filter names a package that can be fetched: an http(s) URL and a folder
    // name of one plain component.
    static bool hasValidPackage(const LirvaneFilter& filter);
    static bool checkMD5Data(std::span<const std::uint8_t> data,
                             const std::optional<std::string>& md5);
    // nothing for no data.
    static std::optional<std::string> md5String(const std::vector<std::uint8_t>* data);
    // Every incentive filter, in list order, over a copy of the list.
    void enumerateAllIncentiveFilters(const std::function<void(const Filter&, bool* stop)>& block);

    // --- Thumbnail packs ---

    bool isDownloadFiltersThumbnails(const LirvaneFilter& filter) const;
    bool isDownloadAllFiltersThumbnails();
    // Installs the filter's thumbnail pack when pictures are missing; exactly one handler
    // runs (at once when nothing is missing or there is no pack).
    void downloadFilterThumnbnailFilesWithFilter(const Filter& filter,
                                                 CompleteHandler completeHandler,
                                                 FailHandler failHandler);
    // Handles every filter of the list in turn, then calls the handler once.
    void startSyncFiltersThumbnailsWithCompleteHandler(CompleteHandler completeHandler);

    // --- The filter folder of earlier versions ---

    // Moves Documents/filters to C/filters once, on a worker; the fail handler (when a
    // move failed) and then the complete handler run on the main thread.
    void checkAndChangeDirectoryForNewFitersWithCompleteHandler(CompleteHandler completeHandler,
                                                                FailHandler failHandler);

  private:
    friend class foundation::Shared<FiltersManager>;
    struct ThumbnailWalk;
    FiltersManager();

    // The shared instance, for work that may end after a reset (tests) has dropped it.
    static std::weak_ptr<FiltersManager> weakSelf();
    FilterList& loadedFilters();
    std::optional<FilterList> loadArchivedFilters() const;
    FilterList loadBundledFilters() const;
    void tellReplaced();
    void tellChanged(FiltersChange change, std::size_t index);
    void handleSyncResponse(const std::string& body, const CompleteHandler& completeHandler,
                            const FailHandler& failHandler);
    void driveThumbnailWalk(const std::shared_ptr<ThumbnailWalk>& walk);
    void installThumbnailPack(const Filter& filter, const std::filesystem::path& archive,
                              const std::string& packName, CompleteHandler completeHandler,
                              FailHandler failHandler);
    bool hasLiveRequestedOperation(const Filter& filter) const;

    std::optional<FilterList> filters_;
    long visibleIndex_ = 0;
    std::vector<HighlightPoint> highlights_;
    std::vector<std::string> staticFilterNames_;
    float in0_ = 0, in1_ = 0, in2_ = 0, fx0_ = 0, fx1_ = 0, fx2_ = 0;
    foundation::WeakSet<FiltersManagerObserver> observers_;
    std::unique_ptr<foundation::OperationQueue> downloadQueue_;
    // What the catalogue download queued; a download someone asked for is not in here.
    std::vector<std::weak_ptr<FilterDownloadOperation>> catalogueOperations_;
};
