#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Published.h"
#include "platform/foundation/WeakSet.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Color;
class Image;
}  // namespace graphics

class CustomGPUImageFilterGroup;
class DownloadManager;
class FilterDownloadOperation;
class FiltersManagerObserver;
enum class FiltersChange;
class GPUImageFilter;
class GPUImageFilterGroup;
class GPUImageLevelsFilter;
class GPUImageMaskedToneCurveFilter;
class GPUImagePicture;
class GPUImageToneCurveFilter;
class LirvaneFilter;

inline constexpr const char* kNotificationFilterDownloaded = "kNotificationFilterDownloaded";
inline constexpr const char* kNotificationFilterThumbnailDownLoaded =
    "kNotificationFilterThumbnailDownLoaded";

// The filter manager: the ordered filter list every strip, editor and render reads, its
// archive and the user's order, the merge with the list on cloud storage, the package
// downloads and thumbnail packs, and the move of the filter folder of earlier versions.
//
// The list, its observers and every handler live on the main thread; downloads, unpacking
// and the folder move run on workers and hand their results back there. Renders build
// their looks on worker threads from a snapshot of the list (filtersSnapshot), never from
// the list the main thread edits.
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
    using HighlightPoints = std::vector<HighlightPoint>;
    using Group = std::shared_ptr<CustomGPUImageFilterGroup>;
    using Points = std::vector<graphics::Point>;
    using Pictures = std::vector<std::shared_ptr<GPUImagePicture>>;
    // A render's source image; renders hand the very object back when they change nothing.
    using SourceImage = std::shared_ptr<const graphics::Image>;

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

    // The list as it stood at its last change on the main thread; any thread may read it.
    // Empty until the main thread has loaded the list.
    std::shared_ptr<const FilterList> filtersSnapshot() const;

    // The highlight points of the photo being edited, replaced as a whole; any thread.
    std::shared_ptr<const HighlightPoints> lastImageHighlightPoints() const;
    void setLastImageHighlightPoints(HighlightPoints points);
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

    // --- Recipes: one step as one filter ---

    // The step as a configured filter, its overlay picture (if the type takes one)
    // rendered, attached at input 1 and appended to `withPictures`. Nil for a type that is
    // not a step type and for a step whose picture cannot be had.
    std::shared_ptr<GPUImageFilter> filterWithType(const std::string& type, const Json& withParams,
                                                   graphics::Size withSize, Pictures& withPictures,
                                                   const LirvaneFilter& withFilter,
                                                   bool withFace) const;
    // Levels from the last auto-level analysis ("autolevel_min", "autolevel_max",
    // "autolevel_mid"), or 22/255, 209/255 and gamma 2.37 without a usable one.
    // Reads only the user defaults, so a look may build it on any thread without the manager.
    static std::shared_ptr<GPUImageLevelsFilter> getAutoLevelsFilter();
    // Curves in the unit square; a list not given leaves its curve at the identity.
    static std::shared_ptr<GPUImageToneCurveFilter> getToneCurveFilterWithRgbPointArray(
        const std::optional<Points>& rgbPointArray, const std::optional<Points>& redPointArray,
        const std::optional<Points>& greenPointArray, const std::optional<Points>& bluePointArray);
    static std::shared_ptr<GPUImageMaskedToneCurveFilter> getMaskedToneCurveFilterWithRgbPointArray(
        const std::optional<Points>& rgbPointArray, const std::optional<Points>& redPointArray,
        const std::optional<Points>& greenPointArray, const std::optional<Points>& bluePointArray);
    // Red, green and blue curves lifted or lowered at 47/255, 127/255 and 207/255 by 0.47 ×
    // the three values of their list; a list of any other length keeps the identity. The
    // rate takes no part.
    std::shared_ptr<GPUImageToneCurveFilter> getColoBalanceFilterByToneCurveWithRate(
        float rate, const std::vector<float>& redArray, const std::vector<float>& greenArray,
        const std::vector<float>& blueArray) const;
    // A tone curve whose red, green and blue curves are `curve` of their values; a channel
    // not given exactly three values keeps the identity.
    static std::shared_ptr<GPUImageToneCurveFilter> channelCurves(
        const std::function<Points(const std::vector<float>& values)>& curve,
        const std::vector<float>& red, const std::vector<float>& green,
        const std::vector<float>& blue);
    // The step's overlay picture: a solid "color" of the render size, else the package
    // texture ("imageName" when both sides exceed 100, else "thumbnailImageName") of the
    // filter's face or normal folder, else the application image of that name, mirrored
    // when "reversalHorizontal" says so; smooth scaling. Nil when there is none.
    std::shared_ptr<GPUImagePicture> imagePictureWithParams(const Json& params,
                                                            graphics::Size withSize,
                                                            const LirvaneFilter& withFilter,
                                                            bool withFace) const;
    // RRGGBB scanned as hexadecimal (leading spaces, "0x" or "#" allowed; black when the
    // text holds no hexadecimal number).
    static graphics::Color hexToUIColor(std::string_view text, float alpha);
    static graphics::Image colorImageWithColor(const graphics::Color& color,
                                               const graphics::Rect& rect);
    static graphics::Image mirrorImage(const graphics::Image& image);

    // --- Chains: a filter index path as one group ---
    // section: the filter's place in the whole list; row: the variant, or the type of a
    // static filter. An index path outside the list gives nil everywhere.

    // The filter's look: its static filter, or its variant's steps in a line. Nil for the
    // plain filter and when nothing usable remains. Never on the processing queue.
    Group filterGroupWithIndex(const ui::IndexPath& indexPath, graphics::Size withSize,
                               const SourceImage& image, int rotate) const;
    Group filterGroupWithIndex(const ui::IndexPath& indexPath, graphics::Size withSize) const;
    // The variant's steps 0 to `toIndex` only (never a static filter); nil for −1.
    Group filterGroupWithIndex(const ui::IndexPath& indexPath, long toIndex,
                               graphics::Size withSize) const;
    // The same for a filter the caller has already resolved (row: the variant); these read
    // nothing of the list, so a render may build a look the list no longer holds.
    Group filterGroupWithFilter(const LirvaneFilter& filter, long row, graphics::Size withSize,
                                const SourceImage& image, int rotate) const;
    std::shared_ptr<GPUImageFilterGroup> staticBlurFilterWithFilter(const LirvaneFilter& filter,
                                                                    long row,
                                                                    graphics::Size withSize,
                                                                    const SourceImage& withImage,
                                                                    int withRotation) const;
    // The variant's static blur, or nil.
    std::shared_ptr<GPUImageFilterGroup> staticBlurFilterWithIndex(const ui::IndexPath& indexPath,
                                                                   graphics::Size withSize,
                                                                   const SourceImage& withImage,
                                                                   int withRotation) const;
    // The static filter the filter names, or nil.
    Group staticFilterGroupWithFilter(const LirvaneFilter& filter, graphics::Size withSize,
                                      long withType, const SourceImage& withImage,
                                      int withRotation) const;
    // "BlurBox1", "TiltShift1", "TiltShift2" or "OldTiltShift1", sized from the image's
    // width; nil for any other name.
    std::shared_ptr<GPUImageFilterGroup> staticBlurFilterWithName(
        const std::optional<std::string>& name, graphics::Size withSize,
        const SourceImage& withImage, int withRotation) const;

    // --- The editor's adjustments ---

    // 1 circular, 2 linear (the angle truncated to whole degrees), otherwise nil.
    Group blurFilterGroupWithBlurType(unsigned blurType, float blurRadius,
                                      graphics::Point blurPoint, float blurSize, float blurAngle,
                                      float blurWidth) const;
    Group circleBlur(float radius, graphics::Point withPoint, float withBlurSize) const;
    Group linerBlur(graphics::Point point, float withBlurWidth, int withAngle,
                    float withBlurSize) const;
    // Brightness, contrast, saturation and two skin-smoothing passes, each only when its
    // slider is not 0; nil when all are 0.
    Group sliderColorFilterGroupWithBrightness(float brightness, float saturation, float contrast,
                                               float bihada) const;
    // The RGB gains, always.
    Group sliderColorFilterGroupWithBrightnessWithRed(float red, float green, float blue) const;
    // The application image drawn over the photo; nil when there is no such image.
    Group frameMixFilterWithName(const std::optional<std::string>& name) const;

    // --- Auto-level and highlight points of a photo ---

    // Stores "autolevel_min", "autolevel_max" and "autolevel_mid" from the image's
    // histogram, then calls the handler on the processing queue (the background queue when
    // asked in the background). Returns at once.
    void autolevel(const graphics::Image& image, std::function<void()> withCompleteHandler) const;
    // The pixels at least as bright as the threshold (250 below a maximum of 100, else
    // maximum − 5), handed to the handler on the processing queue (as autolevel). Returns at
    // once.
    void getPixelsFromImage(const graphics::Image& image, int withMaxValue,
                            std::function<void(HighlightPoints points)> completeHandler) const;

    // --- A photo's preparation ---

    // What a static look's first render on a photo builds from the photo itself, which the
    // photo's preparation makes ahead (declared with the static looks).
    enum class PhotoWork {
        None,
        // From the pixels alone, the same for every row (Xross1's streaks, Fantasy's masks):
        // made when the photo arrives.
        FromPixels,
        // Drawn at the photo's highlight points, one part a row (the star layers of Xross2 and
        // Xross3): made once the points are stored.
        AtHighlights,
    };
    static PhotoWork photoWorkOf(const std::string& staticFilter);

    // What the editor starts when a photo arrives, in this order: the analyses (auto-level,
    // then the highlight points at the stored white point, stored on the shared manager) and,
    // meanwhile, the looks' work from the photo's pixels (preparePhotoLooks); once the points
    // are stored, the stars drawn at them (prepareHighlightLooks). All of it runs in the
    // background (GPUImageContext::BackgroundWork): a render asked meanwhile never waits for
    // it, except a look whose own part it is making, which waits for that part alone. `done`,
    // when given, runs on a worker once everything has finished. Returns at once.
    static void preparePhoto(const SourceImage& photo, std::function<void()> done = nullptr);
    // The work of the switched-on FromPixels looks, each look's part made in turn (with the
    // textures of its group) in the list's order for the photo at its own size, upright, on a
    // worker in the background. A render that asks for a part under way waits for it; one
    // that asks for a part not begun yet makes it itself, which the preparation then takes.
    // `done`, when given, runs on the worker once it has finished. (The shared manager's looks:
    // it is the one the renders build.)
    static void preparePhotoLooks(const SourceImage& photo, std::function<void()> done = nullptr);
    // The same for the AtHighlights looks, every row, at the points stored now.
    static void prepareHighlightLooks(const SourceImage& photo,
                                      std::function<void()> done = nullptr);

    // The analyses over their inputs, for the pipeline's outputs and for tests.
    struct AutoLevel {
        int min = 0;
        int max = 255;
        float mid = 1.0f;
    };
    // The counts of the pipeline's 256-level luminance histogram of the image, which it
    // samples one pixel in sixteen (processing queue).
    static std::array<int, 256> luminanceHistogram(const graphics::Image& image);
    // The black and white points of a histogram: the level before the first one counted at
    // least 15 times (255 when there is none), and the first level of the run of levels
    // below 15 that ends the histogram (255 when level 255 reaches 15).
    static std::pair<int, int> histogramFloor(const std::array<int, 256>& counts);
    // `counts`: the 256 histogram levels.
    static AutoLevel autoLevelFromHistogram(const std::array<int, 256>& counts);
    static HighlightPoints highlightPointsInBGRA(const std::uint8_t* bytes, int width, int height,
                                                 std::size_t bytesPerRow, int maxValue);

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
    // The downloader of this list's packages.
    std::shared_ptr<DownloadManager> downloadManager();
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

    // The shared instance, for work that may end after a reset (tests) has dropped it: a
    // worker that asked for the shared instance then would make a new one while the process
    // may be tearing the old one down.
    static std::weak_ptr<FiltersManager> weakSelf();

  private:
    friend class foundation::Shared<FiltersManager>;
    struct ThumbnailWalk;
    FiltersManager();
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
    void publishSnapshot();
    // The filter at `section` of the snapshot, or nil outside it.
    Filter filterAtSection(long section) const;
    Group recipeGroup(const LirvaneFilter& filter, long row, long lastStep,
                      graphics::Size size) const;

    std::optional<FilterList> filters_;
    long visibleIndex_ = 0;
    foundation::Published<FilterList> snapshot_;
    foundation::Published<HighlightPoints> highlights_;
    std::vector<std::string> staticFilterNames_;
    float in0_ = 0, in1_ = 0, in2_ = 0, fx0_ = 0, fx1_ = 0, fx2_ = 0;
    foundation::WeakSet<FiltersManagerObserver> observers_;
    std::unique_ptr<foundation::OperationQueue> downloadQueue_;
    std::shared_ptr<DownloadManager> downloadManager_;
    // What the catalogue download queued; a download someone asked for is not in here.
    std::vector<std::weak_ptr<FilterDownloadOperation>> catalogueOperations_;
};
