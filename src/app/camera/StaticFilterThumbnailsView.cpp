/*
 * Lays out the visible filters as a row of tiles ending in a settings tile, tracks the selected
 * filter and variant, and reports taps to the delegate. The methods share a cached list of visible
 * filters, a tile cache keyed by filter identifier, and the selection kept as index, row and
 * identifier. initialize must run before any layout, since it creates the selection frame and
 * registers the observers. A catalogue change goes through rebuild, which finds the selection
 * again by identifier. A tap goes through FilterTapDecision before the selection moves.
 */
#include "app/camera/StaticFilterThumbnailsView.h"

#include <algorithm>

#include "app/camera/CameraGuidance.h"
#include "app/camera/CameraPorts.h"
#include "app/camera/EditFilters.h"
#include "app/camera/FilterTapDecision.h"
#include "app/camera/LightEffect.h"
#include "app/camera/StaticFilterThumbnailView.h"
#include "app/camera/StaticFilterThumbnailsDelegate.h"
#include "app/filters/FilterThumbnailImages.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/uikit/GuidancePopupView.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kGuidanceKey = "KEY_SHOW_GUIDANCE_FILTERS_INFO";
constexpr double kNewMarkWidth = 21;
constexpr double kNewMarkHeight = 24;
// The selection is centred as on a 320-point screen, whatever the strip's width.
constexpr double kHalfScreen = 160;

// Key of a filter's tile in filterViews_. Using the identifier rather than the position lets a
// tile be found again after the list is reordered; a missing identifier maps to -1.
std::int64_t keyOf(const LirvaneFilter& filter) {
    return filter.identifier().value_or(-1);
}

}  // namespace

// Creation takes two steps because registering observers needs a shared pointer to the strip, and
// none exists while the constructor runs.
std::shared_ptr<StaticFilterThumbnailsView> StaticFilterThumbnailsView::initWithFrame(
    const ui::Rect& frame, const CameraPorts& ports) {
    auto strip = std::make_shared<StaticFilterThumbnailsView>(frame, ports);
    strip->initialize();
    return strip;
}

StaticFilterThumbnailsView::StaticFilterThumbnailsView(const ui::Rect& frame,
                                                       const CameraPorts& ports)
    : ui::ScrollView(frame), catalog_(ports.filters), log_(ports.log), guidance_(ports.guidance) {}

// observing_ is set at the end of initialize, so a strip that was only constructed has no
// registrations to remove.
StaticFilterThumbnailsView::~StaticFilterThumbnailsView() {
    if (!observing_)
        return;
    catalog_->removeObserver(this);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void StaticFilterThumbnailsView::initialize() {
    auto self = this->self<StaticFilterThumbnailsView>();
    catalog_->addObserver(self);
    setClipsToBounds(false);
    setCanCancelContentTouches(true);
    setShowsHorizontalScrollIndicator(false);
    selectedRow_ = 0;
    selectedFrame_ =
        std::make_shared<ui::ImageView>(ui::Rect(0, 0, kThumbnailSide, kThumbnailSide));
    selectedFrame_->setImage(graphics::Image::named("c_edit_filter_select.png"));
    selectedFrame_->setUserInteractionEnabled(false);
    selectedIdentifier_.reset();
    // Downloads end on their own threads: the tiles are touched on the main thread only,
    // and only while the strip lives.
    std::weak_ptr<StaticFilterThumbnailsView> weak = self;
    auto handler = [weak](const foundation::Notification& notification) {
        const void* object = notification.object;
        foundation::dispatch::main([weak, object] {
            if (auto strip = weak.lock())
                strip->refreshTileOfNotifiedFilter(object);
        });
    };
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Both notifications share one handler and name no particular object, so they arrive for
    // whichever filter posted them.
    center.addObserver(this, kNotificationFilterDownloaded, nullptr, handler);
    center.addObserver(this, kNotificationFilterThumbnailDownLoaded, nullptr, handler);
    observing_ = true;
}

// Keeps the catalogue's order but skips null and switched-off filters, so a visible index is not a
// section. With A on, B off and C on, C has visible index 1 but section 2.
void StaticFilterThumbnailsView::fetchVisibleFilters() {
    std::vector<Filter> visible;
    for (const auto& filter : catalog_->filters()) {
        if (filter && filter->on())
            visible.push_back(filter);
    }
    filters_ = std::move(visible);
}

// Fetches on first use and after filters_ has been reset; an empty list still counts as fetched.
// The reference points into the cache, so take it again after anything that refetches.
const std::vector<StaticFilterThumbnailsView::Filter>& StaticFilterThumbnailsView::filters() {
    if (!filters_)
        fetchVisibleFilters();
    return *filters_;
}

// Converts a filter to its place in the whole catalogue, comparing pointers rather than
// identifiers. A filter that is not in the list gives 0, the same as the first one.
long StaticFilterThumbnailsView::sectionOfFilter(const Filter& filter) {
    const auto& all = catalog_->filters();
    auto it = std::find(all.begin(), all.end(), filter);
    return it == all.end() ? 0 : static_cast<long>(it - all.begin());
}

// A remembered row that is too large falls back to the first variant, not the last: row 3 with two
// recipes gives 0. A null filter or one without recipes also gives 0.
long StaticFilterThumbnailsView::clampedRow(const Filter& filter) const {
    const long count = filter ? static_cast<long>(filter->recipes().size()) : 0;
    if (count == 0 || selectedRow_ < count)
        return count == 0 ? 0 : selectedRow_;
    return 0;
}

// The scroll offset that would centre the original filter's tile. With 70-point tiles in a
// 320-point strip, index 3 gives 210 - 125 = 85. A positive result is cached; zero or a negative
// one is worked out again on each call.
double StaticFilterThumbnailsView::centerOffsetX() {
    if (centerOffsetX_ > 0)
        return centerOffsetX_;
    const long index = catalog_->indexOfOriginalFilterWithinVisibleFilters();
    const double tileX = index * kTileWidth;
    centerOffsetX_ = tileX - (bounds().size.width - kTileWidth) / 2;
    return centerOffsetX_;
}

// Full layout. The first call selects the original filter; later calls keep the current selection
// through its identifier, wherever the filter now stands.
void StaticFilterThumbnailsView::setup(bool first) {
    if (first) {
        selectedIndex_ = catalog_->indexOfOriginalFilterWithinVisibleFilters();
        const long section = catalog_->originalIndex();
        indexPath_ = ui::IndexPath::indexPathForRow(0, section);
        auto filter = catalog_->filterAt(section);
        selectedIdentifier_ = filter ? filter->identifier() : std::nullopt;
    } else {
        // The cache must go before the index is looked up, because the lookup reads filters() and
        // would otherwise search the old list.
        filters_.reset();
        selectedIndex_ = calIndexOfCurrentSelectedFilterAfterPossibleShuffle();
        const auto& visible = filters();
        Filter selected = selectedIndex_ >= 0 && selectedIndex_ < static_cast<long>(visible.size())
                              ? visible[selectedIndex_]
                              : nullptr;
        if (selected) {
            // A filter with fewer variants than the remembered row reports its first one.
            if (selectedIdentifier_ != selected->identifier() ||
                selectedRow_ >= static_cast<long>(selected->recipes().size()))
                selectedRow_ = clampedRow(selected);
            // Stored again because the lookup may have fallen back to the original filter. From
            // then on that filter is the selection, even if the earlier one becomes visible again.
            selectedIdentifier_ = selected->identifier();
            indexPath_ = ui::IndexPath::indexPathForRow(selectedRow_, sectionOfFilter(selected));
        }
    }
    // The tiles leave the view tree but stay in filterViews_, so the loop below puts the same
    // objects back with new positions.
    removeTilesAndMarks();
    const auto& visible = filters();
    for (std::size_t i = 0; i < visible.size(); ++i)
        tileFilterView(visible[i], static_cast<long>(i));
    tileSettingButtonView();
    // Needs the tiles in place, since it copies the position of one of them. The marks are added
    // afterwards and so lie above the selection frame.
    attachSelectedFrameToFilterViewAtIndex(selectedIndex_);
    attachNewMarksToNewFilter();
    // One tile more than there are filters, for the settings tile at the end.
    setContentSize({(visible.size() + 1) * kTileWidth, kTileHeight});
    scrollToCenterPosition();
}

// Finds the selected identifier in the current visible list. With identifiers 7, 3, 9 a selection
// of 9 gives 2, while 5 runs off the end and gives the original filter's index. Without a selected
// identifier the result is 0.
long StaticFilterThumbnailsView::calIndexOfCurrentSelectedFilterAfterPossibleShuffle() {
    const auto& visible = filters();
    long index = 0;
    for (const auto& filter : visible) {
        if (!selectedIdentifier_)
            break;
        if (filter->identifier() == selectedIdentifier_)
            return index;
        ++index;
    }
    if (selectedIdentifier_ && index == static_cast<long>(visible.size()))
        return catalog_->indexOfOriginalFilterWithinVisibleFilters();
    return selectedIdentifier_ ? index : 0;
}

void StaticFilterThumbnailsView::removeTilesAndMarks() {
    // Works on a copy of the list, as removing a view changes the strip's own. The image view test
    // matches the new marks and also the selection frame, which
    // attachSelectedFrameToFilterViewAtIndex adds back when it has no superview.
    auto subviews = this->subviews();
    for (const auto& view : subviews) {
        if (std::dynamic_pointer_cast<StaticFilterThumbnailView>(view) ||
            std::dynamic_pointer_cast<ui::ImageView>(view))
            view->removeFromSuperview();
    }
}

// Creates the tile the first time a filter is shown and reuses it later, so the name and the tap
// target are set once, while position and pictures are refreshed on each call.
void StaticFilterThumbnailsView::tileFilterView(const Filter& filter, long position) {
    const auto key = keyOf(*filter);
    auto& tile = filterViews_[key];
    if (!tile) {
        tile = std::make_shared<StaticFilterThumbnailView>(ui::Rect(0, 0, kTileWidth, kTileHeight));
        tile->nameLabel()->setText(filter->displayName());
        tile->buttonView()->setAccessibilityLabel(filter->displayName());
        tile->buttonView()->addTarget(this, &StaticFilterThumbnailsView::tapFilter,
                                      ui::ControlEventTouchUpInside);
    }
    addSubview(tile);
    tile->setFrame({position * kTileWidth, 0, kTileWidth, kTileHeight});
    // Set before the pictures are chosen, because that step compares the tag with selectedIndex_.
    // tapFilter also uses the tag to get from a tile back to its filter.
    tile->setTag(position);
    setupThumbnailForStaticFilterThumbnailView(*tile, *filter);
}

void StaticFilterThumbnailsView::tileSettingButtonView() {
    auto& tile = filterViews_[kSettingTileKey];
    if (!tile) {
        tile = std::make_shared<StaticFilterThumbnailView>(ui::Rect(0, 0, kTileWidth, kTileHeight));
        const auto title = foundation::localizedString("C_EDIT_FILTER_CHANGE_BUTTON");
        tile->nameLabel()->setText(title);
        tile->thumbnailView()->setImage(graphics::Image::named("c_edit_filter_thumb_setting.png"));
        tile->buttonView()->setAccessibilityLabel(title);
        tile->buttonView()->addTarget(this, &StaticFilterThumbnailsView::tapSettingButton,
                                      ui::ControlEventTouchUpInside);
    }
    // Not a position: this tile's button has its own handler, which does not read the tag. The
    // place after the last filter comes from the frame below.
    tile->setTag(0);
    addSubview(tile);
    tile->setFrame({filters().size() * kTileWidth, 0, kTileWidth, kTileHeight});
}

// A missing incentive code, or one below 1, means there is nothing to complete and counts as
// completed.
bool StaticFilterThumbnailsView::checkFilterIncentiveCompleted(const LirvaneFilter& filter) const {
    const auto code = filter.incentiveIdentifier().value_or(0);
    if (code < 1)
        return true;
    return catalog_->isIncentiveComplete(static_cast<long>(code));
}

void StaticFilterThumbnailsView::setupThumbnailForStaticFilterThumbnailView(
    StaticFilterThumbnailView& tile, const LirvaneFilter& filter) {
    // A filter that is not downloaded gets a stock picture: the lock while its incentive is open,
    // otherwise the present. The incentive does not matter here once the filter is downloaded.
    if (!catalog_->isDownloadFilter(filter)) {
        const bool locked =
            filter.incentiveFlg().value_or(false) && !checkFilterIncentiveCompleted(filter);
        tile.thumbnailView()->setImage(graphics::Image::named(
            locked ? "c_edit_filter_thumb_lock.png" : "c_edit_filter_thumb_present.png"));
        return;
    }
    const auto& visible = filters();
    const long plain = catalog_->indexOfOriginalFilterWithinVisibleFilters();
    // Compares addresses, so the caller must pass the object held in the visible list and not a
    // copy. The original filter has a fixed picture and no stack of variants.
    if (plain >= 0 && plain < static_cast<long>(visible.size()) &&
        visible[plain].get() == &filter) {
        tile.thumbnailView()->setImage(graphics::Image::named("c_edit_filter_thumb_normal.png"));
        return;
    }
    auto images = FilterThumbnailImages::imagesOfFilter(filter);
    if (images.empty())
        return;
    // Brings the selected variant's picture to the front and the following ones behind it. Row 2
    // turns a, b, c, d into c, d, a, b; the remainder keeps the shift inside the list, so row 5
    // with four pictures shifts by 1. Other tiles start at their first picture.
    if (tile.tag() == selectedIndex_ && selectedRow_ > 0) {
        const std::size_t shift = static_cast<std::size_t>(selectedRow_) % images.size();
        std::rotate(images.begin(), images.begin() + static_cast<long>(shift), images.end());
    }
    tile.thumbnailView()->setImage(images[0]);
    if (images.size() > 1)
        tile.thumbnail2View()->setImage(images[1]);
    if (images.size() > 2)
        tile.thumbnail3View()->setImage(images[2]);
}

ui::Rect StaticFilterThumbnailsView::selectedFrameRectForTile(const ui::View& tile) const {
    const auto frame = tile.frame();
    // The 11 is the thumbnail's top inside StaticFilterThumbnailView and must change together with
    // it, or the frame no longer surrounds the picture.
    return {frame.origin.x + (frame.size.width - kThumbnailSide) / 2, frame.origin.y + 11,
            kThumbnailSide, kThumbnailSide};
}

// An index outside the visible list, or a filter without a tile, leaves the frame where it was,
// but it is still added and brought to the front.
void StaticFilterThumbnailsView::attachSelectedFrameToFilterViewAtIndex(long index) {
    if (!selectedFrame_->superview())
        addSubview(selectedFrame_);
    const auto& visible = filters();
    if (index >= 0 && index < static_cast<long>(visible.size())) {
        if (auto tile = tileForFilter(*visible[index]))
            selectedFrame_->setFrame(selectedFrameRectForTile(*tile));
    }
    bringSubviewToFront(selectedFrame_);
}

void StaticFilterThumbnailsView::attachNewMarksToNewFilter() {
    for (const auto& filter : filters()) {
        if (!filter->newFlag())
            continue;
        auto tile = tileForFilter(*filter);
        if (!tile)
            continue;
        const auto frame = tile->frame();
        // The mark starts 15 points before the thumbnail's right edge and is 21 wide, so it sticks
        // out by 6 on the right, and by 6 at the top. It is a child of the strip, not of the tile,
        // which is how removeTilesAndMarks finds it.
        auto mark = std::make_shared<ui::ImageView>(
            ui::Rect(frame.origin.x + 58 + tile->thumbnailView()->frame().origin.x - 15,
                     frame.origin.y + 11 - 6, kNewMarkWidth, kNewMarkHeight));
        mark->setImage(graphics::Image::named("c_edit_filter_icon_new.png"));
        mark->setUserInteractionEnabled(false);
        addSubview(mark);
    }
}

void StaticFilterThumbnailsView::scrollToCenterPosition() {
    const double count = static_cast<double>(filters().size());
    // With 70-point tiles, index 5 gives 350 + 35 - 160 = 225. The limits below stop the strip
    // from scrolling before its first tile or past the settings tile: ten filters in a 320-point
    // strip allow at most 770 - 320 = 450.
    double x = selectedIndex_ * kTileWidth + kTileWidth / 2 - kHalfScreen;
    if (x < 0)
        x = 0;
    else if (x > (count + 1) * kTileWidth - bounds().size.width)
        x = (count + 1) * kTileWidth - bounds().size.width;
    setContentOffset({x, 0}, false);
}

// A cheaper first layout that makes only the tiles around the original filter. The other filter
// tiles, the settings tile and the new marks appear when setup runs.
void StaticFilterThumbnailsView::cheatingSetup() {
    const auto& visible = filters();
    const long count = static_cast<long>(visible.size());
    // The branches below index five tiles from either end, so shorter lists take the full layout.
    if (count <= 4) {
        setup(true);
        return;
    }
    const long o = catalog_->indexOfOriginalFilterWithinVisibleFilters();
    selectedIndex_ = o;
    std::vector<long> positions;
    if (o <= 1) {
        for (long i = 0; i <= 4; ++i)
            positions.push_back(i);
    } else if (o < count - 1) {
        // Two neighbours on each side: index 5 of 20 gives tiles 3 to 7. For the last but one, the
        // position past the end is dropped and four tiles remain.
        for (long i = o - 2; i <= o + 2; ++i) {
            if (i >= 0 && i < count)
                positions.push_back(i);
        }
    } else {
        for (long i = count - 1; i >= count - 5; --i)
            positions.push_back(i);
    }
    for (long i : positions)
        tileFilterView(visible[i], i);
    attachSelectedFrameToFilterViewAtIndex(o);
    // The full width, although most tiles may be absent, so the scroll position is worked out as
    // it is in setup.
    setContentSize({(count + 1) * kTileWidth, kTileHeight});
    scrollToCenterPosition();
}

// The selection is announced even if the same filter stays selected, because its section may have
// changed with the catalogue. setup has to come first, as it updates indexPath_.
void StaticFilterThumbnailsView::rebuild() {
    fetchVisibleFilters();
    setup(false);
    if (auto delegate = delegate_.lock())
        delegate->filterScrollViewDidSelectFilter(indexPath_);
}

void StaticFilterThumbnailsView::applySelectedFilterIfAny() {
    const auto& visible = filters();
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(visible.size()))
        return;
    // Copies the shared pointer, so the filter stays alive even if the delegate's reaction
    // replaces the list.
    const auto filter = visible[selectedIndex_];
    if (auto delegate = delegate_.lock())
        delegate->filterScrollViewDidSelectFilter(
            ui::IndexPath::indexPathForRow(clampedRow(filter), sectionOfFilter(filter)));
}

// A pure lookup: it returns null for a filter that has not been tiled yet and does not add an
// entry to the cache.
std::shared_ptr<StaticFilterThumbnailView> StaticFilterThumbnailsView::tileForFilter(
    const LirvaneFilter& filter) const {
    auto it = filterViews_.find(keyOf(filter));
    return it == filterViews_.end() ? nullptr : it->second;
}

std::shared_ptr<StaticFilterThumbnailView> StaticFilterThumbnailsView::settingTile() const {
    auto it = filterViews_.find(kSettingTileKey);
    return it == filterViews_.end() ? nullptr : it->second;
}

void StaticFilterThumbnailsView::tapFilter(const std::shared_ptr<ui::Button>& sender) {
    // The button is a direct child of its tile, and the tile's tag is its index in the visible
    // list. A tag outside the current list ends the tap.
    auto tile = sender ? std::dynamic_pointer_cast<StaticFilterThumbnailView>(sender->superview())
                       : nullptr;
    const auto& visible = filters();
    if (!tile || tile->tag() < 0 || tile->tag() >= static_cast<long>(visible.size()))
        return;
    const auto filter = visible[tile->tag()];
    const long section = sectionOfFilter(filter);
    auto delegate = delegate_.lock();

    FilterTapDecision::Tile facts;
    facts.index = tile->tag();
    facts.downloaded = catalog_->isDownloadFilter(*filter);
    facts.incentiveLocked =
        filter->incentiveFlg().value_or(false) && !checkFilterIncentiveCompleted(*filter);
    facts.thumbnailsDownloaded = facts.downloaded && catalog_->isDownloadFiltersThumbnails(*filter);
    facts.recipeCount = static_cast<long>(filter->recipes().size());
    const long old = selectedIndex_;
    // The decision works from the gathered facts and the current selection and is applied
    // afterwards. Only Select goes past the switch; the other actions return with the selection
    // untouched.
    const auto decision = FilterTapDecision::decide(facts, {old, selectedRow_});

    switch (decision.action) {
        case FilterTapDecision::Action::AskIncentive:
            if (delegate)
                delegate->filterScrollViewDidAskGetIncentive(
                    ui::IndexPath::indexPathForRow(0, section));
            return;
        case FilterTapDecision::Action::AskDownload:
            if (delegate)
                askDownload(*delegate, tile, filter, section);
            return;
        case FilterTapDecision::Action::SyncThumbnails:
            catalog_->syncAll();
            return;
        case FilterTapDecision::Action::Nothing:
            return;
        case FilterTapDecision::Action::Select:
            break;
    }
    selectedIndex_ = decision.selection.index;
    selectedRow_ = decision.selection.row;
    if (!delegate)
        return;
    indexPath_ = ui::IndexPath::indexPathForRow(selectedRow_, section);
    auto selected = catalog_->filterAt(section);
    selectedIdentifier_ = selected ? selected->identifier() : std::nullopt;
    if (!delegate->filterScrollViewDidSelectFilter(indexPath_))
        return;

    const auto tappedKey = keyOf(*filter);
    // Goes through the whole cache, the settings tile included, so that just the tapped tile ends
    // up on.
    for (const auto& [key, view] : filterViews_) {
        view->setOn(key == tappedKey);
        if (key == tappedKey)
            showFilterGuidanceIfNeeded(view, *filter);
    }
    // selectedIndex_ has already moved, so after a change of filter the previous tile no longer
    // counts as selected and its pictures return to their unrotated order.
    if (old >= 0 && old < static_cast<long>(visible.size())) {
        if (auto previous = tileForFilter(*visible[old]))
            setupThumbnailForStaticFilterThumbnailView(*previous, *visible[old]);
    }
    setupThumbnailForStaticFilterThumbnailView(*tile, *filter);
    applyLightEffectToFilterView(tile);
    log_->stamp(UsageEvent::EditorFilterChosen,
                Json{{"filter_type", filter->displayName().value_or("")}});
}

// Shows the tile's spinner and hands the delegate two blocks to end it. The blocks hold the strip
// weakly, so a long download does not keep it alive, but they own the spinner and can stop it
// without the strip.
void StaticFilterThumbnailsView::askDownload(StaticFilterThumbnailsDelegate& delegate,
                                             const std::shared_ptr<StaticFilterThumbnailView>& tile,
                                             const Filter& filter, long section) {
    auto indicator = tile->indicatorView();
    indicator->setHidden(false);
    indicator->startAnimating();
    std::weak_ptr<StaticFilterThumbnailsView> weak = self<StaticFilterThumbnailsView>();
    std::weak_ptr<StaticFilterThumbnailView> weakTile = tile;
    auto complete = [weak, weakTile, indicator, filter] {
        foundation::dispatch::main([weak, weakTile, indicator, filter] {
            indicator->stopAnimating();
            indicator->setHidden(true);
            auto strip = weak.lock();
            if (!strip)
                return;
            // The block runs whatever the outcome, so success is read from the catalogue. The
            // tile's tag is read now, not before the download, because a rebuild may have moved
            // the tile meanwhile.
            if (strip->catalog_->isDownloadFilter(*filter)) {
                auto tile = weakTile.lock();
                const auto& visible = strip->filters();
                if (tile && tile->tag() >= 0 && tile->tag() < static_cast<long>(visible.size()))
                    strip->setupThumbnailForStaticFilterThumbnailView(*tile, *visible[tile->tag()]);
            } else {
                ui::ProgressOverlay::showErrorWithStatus(
                    foundation::localizedFormat("DOWNLOAD_ALERT_FAILURE", filter->displayName()));
            }
        });
    };
    // Declining is not a failure: the spinner stops and no error is shown.
    auto cancel = [indicator] {
        foundation::dispatch::main([indicator] {
            indicator->stopAnimating();
            indicator->setHidden(true);
        });
    };
    delegate.filterScrollViewDidAskDownload(ui::IndexPath::indexPathForRow(0, section), complete,
                                            cancel);
}

void StaticFilterThumbnailsView::showFilterGuidanceIfNeeded(
    const std::shared_ptr<StaticFilterThumbnailView>& tile, const LirvaneFilter& filter) {
    if (!FilterTapDecision::showsGuidance(guidance_->seen(kGuidanceKey),
                                          static_cast<long>(filter.recipes().size())))
        return;
    // Climbs to the strip's third ancestor, which hosts the popup. If the chain is shorter,
    // nothing is shown and the guidance stays unseen, so a later tap tries again.
    std::shared_ptr<ui::View> base = superview();
    for (int i = 0; i < 2 && base; ++i)
        base = base->superview();
    if (!base)
        return;
    // The tile's right edge as seen on screen, with the scrolling taken off: x 420, offset 225 and
    // width 70 give 265. The placement depends on this against the strip's width.
    const double right = tile->frame().origin.x - contentOffset().x + tile->frame().size.width;
    const unsigned long type = FilterTapDecision::guidancePlacement(right, bounds().size.width);
    auto popup = std::make_shared<GuidancePopupView>(
        graphics::Image::named("c_panel_icon_folter.png"),
        foundation::localizedString("C_GUIDANCE_PANEL_FILTER_ALERT_TEXT"));
    popup->showFromView(tile->thumbnail3BoxView(), base, type);
    guidance_->markSeen(kGuidanceKey);
}

void StaticFilterThumbnailsView::applyLightEffectToFilterView(
    const std::shared_ptr<StaticFilterThumbnailView>& tile) {
    auto effect = std::make_shared<LightEffect>();
    effect->setEffect(selectedFrame_, self<ui::View>());
    auto frame = selectedFrameRectForTile(*tile);
    auto selectedFrame = selectedFrame_;
    // Slides the selection frame to the tapped tile. The block holds the frame view itself, so it
    // does not need the strip.
    ui::View::animateWithDuration(0.2, 0, ui::ViewAnimationOptionCurveEaseOut,
                                  [selectedFrame, frame] { selectedFrame->setFrame(frame); });
    effect->startEffect();
}

void StaticFilterThumbnailsView::tapSettingButton(const std::shared_ptr<ui::Button>&) {
    if (auto delegate = delegate_.lock())
        delegate->filterScrollViewDidSelectSetting();
}

void StaticFilterThumbnailsView::filtersManagerDidReplaceFilters(FiltersManager&) {
    rebuild();
}

// Neither the kind of change nor its index is used: the whole strip is laid out again, as for a
// replaced list.
void StaticFilterThumbnailsView::filtersManagerDidChangeFilters(FiltersManager&, FiltersChange,
                                                                std::size_t) {
    rebuild();
}

// Gives the filter's index among the visible ones, matched by identifier, or -1 for null and for
// filters that are not shown.
long StaticFilterThumbnailsView::isFilterAvailable(const LirvaneFilter* filter) {
    if (!filter)
        return -1;
    const auto& visible = filters();
    for (std::size_t i = 0; i < visible.size(); ++i) {
        if (visible[i]->identifier() == filter->identifier())
            return static_cast<long>(i);
    }
    return -1;
}

void StaticFilterThumbnailsView::refreshTileOfNotifiedFilter(const void* object) {
    // The object is only compared: find it in the list the strip holds.
    const LirvaneFilter* notified = nullptr;
    for (const auto& filter : catalog_->filters()) {
        if (filter.get() == object)
            notified = filter.get();
    }
    // When nothing matched, the null pointer gives -1 here, so a notification about an unknown or
    // hidden filter changes no tile.
    const long index = isFilterAvailable(notified);
    if (index == -1)
        return;
    const auto& filter = filters()[index];
    if (auto tile = tileForFilter(*filter))
        setupThumbnailForStaticFilterThumbnailView(*tile, *filter);
}
