#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/filters/FiltersManagerObserver.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

class CameraGuidance;
class UsageLogPort;
class EditFilters;
class LirvaneFilter;
class StaticFilterThumbnailView;
struct CameraPorts;
class StaticFilterThumbnailsDelegate;
namespace ui {
class Button;
class ImageView;
}  // namespace ui

// The filter strip under the photo: one 76 × 92 tile per switched-on filter in the
// manager's order, then the settings tile. It owns the selection (filter and variant),
// the selection frame and the new marks, and turns taps into selections, variant cycling,
// download and incentive asks or the order screen. It follows the filter list its owner hands
// it (with the usage log and the guidance flags) and the download notifications by itself.
class StaticFilterThumbnailsView : public ui::ScrollView, public FiltersManagerObserver {
  public:
    using Filter = std::shared_ptr<LirvaneFilter>;

    static constexpr double kTileWidth = 76;
    static constexpr double kTileHeight = 92;
    static constexpr double kThumbnailSide = 58;
    static constexpr std::int64_t kSettingTileKey = 999;

    // A strip observing the filter list of `ports` (initWithFrame:).
    static std::shared_ptr<StaticFilterThumbnailsView> initWithFrame(const ui::Rect& frame,
                                                                     const CameraPorts& ports);
    StaticFilterThumbnailsView(const ui::Rect& frame, const CameraPorts& ports);
    ~StaticFilterThumbnailsView() override;

    // First layout (true: selects the plain filter) or a relayout keeping the selection.
    void setup(bool first);
    // The placeholder: at most five tiles around the plain filter, nothing to tap.
    void cheatingSetup();
    void rebuild();
    void scrollToCenterPosition();
    void applySelectedFilterIfAny();

    ui::IndexPath indexPathOfSelectedFilterWithinAllFilters() const { return indexPath_; }
    std::shared_ptr<StaticFilterThumbnailsDelegate> filterScrollViewDelegate() const {
        return delegate_.lock();
    }
    void setFilterScrollViewDelegate(const std::shared_ptr<StaticFilterThumbnailsDelegate>& d) {
        delegate_ = d;
    }

    // The switched-on filters, built from the manager's list when first read.
    const std::vector<Filter>& filters();
    const std::map<std::int64_t, std::shared_ptr<StaticFilterThumbnailView>>& filterViews() const {
        return filterViews_;
    }
    double centerOffsetX();
    long indexOfSelectedFilterWithinVisibleFilters() const { return selectedIndex_; }
    long selectedRow() const { return selectedRow_; }
    std::optional<std::int64_t> selectedFilterIdentifier() const { return selectedIdentifier_; }
    const std::shared_ptr<ui::ImageView>& selectedFrame() const { return selectedFrame_; }

    // Taps (the tile's button, the settings tile's button).
    void tapFilter(const std::shared_ptr<ui::Button>& sender);
    void tapSettingButton(const std::shared_ptr<ui::Button>& sender);

    // FiltersManagerObserver: the list changed.
    void filtersManagerDidReplaceFilters(FiltersManager& manager) override;
    void filtersManagerDidChangeFilters(FiltersManager& manager, FiltersChange change,
                                        std::size_t index) override;

    // The tile of a visible filter (none for a filter never laid out).
    std::shared_ptr<StaticFilterThumbnailView> tileForFilter(const LirvaneFilter& filter) const;
    std::shared_ptr<StaticFilterThumbnailView> settingTile() const;

  private:
    void initialize();
    void fetchVisibleFilters();
    long calIndexOfCurrentSelectedFilterAfterPossibleShuffle();
    void removeTilesAndMarks();
    void tileFilterView(const Filter& filter, long position);
    void tileSettingButtonView();
    void setupThumbnailForStaticFilterThumbnailView(StaticFilterThumbnailView& tile,
                                                    const LirvaneFilter& filter);
    bool checkFilterIncentiveCompleted(const LirvaneFilter& filter) const;
    ui::Rect selectedFrameRectForTile(const ui::View& tile) const;
    void attachSelectedFrameToFilterViewAtIndex(long index);
    void attachNewMarksToNewFilter();
    void applyLightEffectToFilterView(const std::shared_ptr<StaticFilterThumbnailView>& tile);
    void showFilterGuidanceIfNeeded(const std::shared_ptr<StaticFilterThumbnailView>& tile,
                                    const LirvaneFilter& filter);
    // Shows the tile's indicator and asks the owner to download the filter.
    void askDownload(StaticFilterThumbnailsDelegate& delegate,
                     const std::shared_ptr<StaticFilterThumbnailView>& tile, const Filter& filter,
                     long section);
    long sectionOfFilter(const Filter& filter);
    long isFilterAvailable(const LirvaneFilter* filter);
    void refreshTileOfNotifiedFilter(const void* object);
    // The row reported for the selected filter: never past its last variant.
    long clampedRow(const Filter& filter) const;

    std::shared_ptr<EditFilters> catalog_;
    std::shared_ptr<UsageLogPort> log_;
    std::shared_ptr<CameraGuidance> guidance_;
    std::weak_ptr<StaticFilterThumbnailsDelegate> delegate_;
    std::shared_ptr<ui::ImageView> selectedFrame_;
    std::optional<std::vector<Filter>> filters_;
    std::map<std::int64_t, std::shared_ptr<StaticFilterThumbnailView>> filterViews_;
    long selectedIndex_ = 0;
    long selectedRow_ = 0;
    double centerOffsetX_ = 0;
    std::optional<std::int64_t> selectedIdentifier_;
    ui::IndexPath indexPath_;
    bool observing_ = false;
};
