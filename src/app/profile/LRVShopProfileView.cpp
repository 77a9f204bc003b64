/*
 * Runs a horizontally paged strip over a shop banner. setUser stores the seller, starts the banner
 * load, cuts the description into page strings and reloads the strip, whose data source reads
 * those strings back. Page 0 is section 0 and page n is item n - 1 of section 1, so the last page
 * number equals the size of descriptionStrings_. Taps and drags hide the arrows;
 * changeButtonsWithScrollView brings back the fitting ones and fades the overlay once the strip
 * rests. initWithFrame supplies the image source and the wiring that setUser relies on.
 */
#include "app/profile/LRVShopProfileView.h"

#include <algorithm>
#include <cmath>

#include "app/profile/LRVShopProfileDescriptionCell.h"
#include "app/profile/LRVShopProfileMainCell.h"
#include "app/service/User.h"
#include "app/support/ErrorManager.h"
#include "app/support/NSMutableAttributedString+LRVHashtag.h"
#include "app/uikit/UICollectionView+LRVUtilities.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using graphics::Color;
using ui::Rect;

std::shared_ptr<ui::Button> arrowButton(const Rect& frame, const char* image,
                                        const char* accessibility) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setImage(graphics::Image::named(image), ui::ControlStateNormal);
    button->setAccessibilityLabel(std::string(accessibility));
    button->setExclusiveTouch(true);
    return button;
}

}  // namespace

LRVShopProfileView::LRVShopProfileView(const Rect& frame) : LRVProfileBaseView(frame) {
    // The common header's parts are not the shop's: they stay hidden under the strip.
    for (const auto& subview : subviews())
        subview->setHidden(true);
    const double width = frame.width();
    setBackgroundColor(Color::rgb255(58, 58, 64));
    // Later subviews lie on top: banner, dark overlay, bottom shadow, strip, then arrows. The
    // strip's clear background lets the banner show through.
    auto banner = std::make_shared<ui::ImageView>(Rect(0, 0, width, kHeight));
    banner->setContentMode(ui::ContentMode::ScaleAspectFill);
    banner->setClipsToBounds(true);
    banner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(banner);
    imageView_ = banner;
    auto black = std::make_shared<ui::View>(Rect(0, 0, width, kHeight));
    // The colour carries the 60 percent darkness, so the view's own alpha only moves between 0 and
    // 1.
    black->setBackgroundColor(Color(0, 0, 0, 0.6));
    black->setUserInteractionEnabled(false);
    black->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(black);
    blackView_ = black;
    auto shadow = std::make_shared<ui::ImageView>(Rect(0, kHeight - 60, width, 60));
    shadow->setImage(graphics::Image::named("shop_profile_shadow.png"));
    shadow->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(shadow);
    shadowView_ = shadow;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Zero spacing makes each page exactly one strip width, which the division in selectedPage
    // depends on.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto strip = std::make_shared<ui::CollectionView>(Rect(0, 0, width, kHeight), layout);
    strip->setBackgroundColor(Color::clear());
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(strip);
    collectionView_ = strip;
    auto left = arrowButton(Rect(0, 104, 30, 44), "shop_profile_arrow_left.png", "Previous page");
    left->addTarget(this, &LRVShopProfileView::tapLeftButton, ui::ControlEventTouchUpInside);
    addSubview(left);
    leftButton_ = left;
    auto right =
        arrowButton(Rect(width - 30, 104, 30, 44), "shop_profile_arrow_right.png", "Next page");
    right->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    right->addTarget(this, &LRVShopProfileView::tapRightButton, ui::ControlEventTouchUpInside);
    addSubview(right);
    rightButton_ = right;
}

std::shared_ptr<LRVShopProfileView> LRVShopProfileView::initWithFrame(
    const Rect& frame, std::shared_ptr<PointsPorts::Images> images) {
    auto header = std::make_shared<LRVShopProfileView>(Rect(0, 0, frame.width(), kHeight));
    // showBanner dereferences images_, so it has to be in place before setUser runs.
    header->images_ = std::move(images);
    // The wiring follows make_shared because it hands out shared pointers to the header, which a
    // constructor cannot do yet.
    header->awakeFromNib();
    header->setFrame(frame);
    return header;
}

void LRVShopProfileView::awakeFromNib() {
    LRVProfileBaseView::awakeFromNib();
    auto strip = collectionView();
    LRVUtilities::registerCollectionViewCellClass<LRVShopProfileMainCell>(*strip);
    LRVUtilities::registerCollectionViewCellClass<LRVShopProfileDescriptionCell>(*strip);
    strip->setDataSource(
        std::static_pointer_cast<ui::CollectionViewDataSource>(self<LRVShopProfileView>()));
    strip->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(
            self<LRVShopProfileView>())));
    blackView()->setAlpha(0);
    setClipsToBounds(true);
    leftButton()->setHidden(true);
    rightButton()->setHidden(true);
}

void LRVShopProfileView::layoutSubviews() {
    LRVProfileBaseView::layoutSubviews();
}

double LRVShopProfileView::heightForFrame() {
    return kHeight;
}

// Tells whether there are description pages to go to; a null user, a missing description and an
// empty one all give false.
bool LRVShopProfileView::canScroll() const {
    const auto& shown = user();
    return shown && shown->displayDescription() && !shown->displayDescription()->empty();
}

// Cuts the offset down to whole pages: at width 320 an offset of 640 gives 2 and one of 500 gives
// 1. A missing strip or one without width counts as page 0, which also avoids a division by zero,
// and a pull to the left of the start is held at 0.
long LRVShopProfileView::selectedPage() const {
    auto strip = collectionView();
    if (!strip || strip->bounds().width() <= 0)
        return 0;
    return std::max(0L, static_cast<long>(strip->contentOffset().x / strip->bounds().width()));
}

// Page 3 becomes section 1, item 2; zero and negative pages become the main cell.
ui::IndexPath LRVShopProfileView::indexPathForPage(long page) {
    return page <= 0 ? ui::IndexPath{0, 0} : ui::IndexPath{1, page - 1};
}

void LRVShopProfileView::setUser(const std::shared_ptr<User>& user) {
    // Keeps the seller; what the base fills stays hidden.
    LRVProfileBaseView::setUser(user);
    // splitDescription and canScroll read user(), so the base has to hold the new seller by now.
    if (user) {
        showBanner(*user);
        splitDescription(*user);
    } else {
        descriptionStrings_.clear();
    }
    auto strip = collectionView();
    // The item count comes from descriptionStrings_, so the reload waits until the strings are
    // final.
    strip->reloadData();
    scrollToPage(0);
    leftButton()->setHidden(true);
    rightButton()->setHidden(!canScroll());
}

void LRVShopProfileView::showBanner(const User& user) {
    if (!user.backgroundImage())
        return;
    // The request holds the header weakly, so a pending load does not keep it alive.
    std::weak_ptr<LRVShopProfileView> weak = self<LRVShopProfileView>();
    auto cached = images_->image(
        user.backgroundImage(),
        [weak](PointsPorts::Images::ImagePtr image, const std::optional<foundation::Error>& error) {
            auto header = weak.lock();
            if (error) {
                ui::ProgressOverlay::showErrorWithStatus(
                    ErrorManager::getErrorMessage(ErrorManager::getErrorCode(*error)));
                return;
            }
            if (!header || !image)
                return;
            auto banner = header->imageView();
            banner->setImage(*image);
            banner->setAlpha(0);
            ui::View::animateWithDuration(kFadeDuration, [banner] { banner->setAlpha(1); });
        });
    // Without a cached image the view is emptied, so the previous banner does not stay up during
    // the load.
    imageView()->setImage(cached ? *cached : graphics::Image());
}

void LRVShopProfileView::splitDescription(const User& user) {
    descriptionStrings_.clear();
    if (!canScroll())
        return;
    // Width, font and line count repeat those of the description cell's label, 300 wide in a strip
    // of 320; change them together, or a page may hold more text than the label can show.
    const double width = collectionView()->bounds().width() - 20;
    ui::Label measuring(Rect(0, 0, width, 66));
    measuring.setFont(graphics::Font::systemFont(12));
    measuring.setNumberOfLines(kLinesPerPage);
    measuring.setLineBreakMode(graphics::LineBreakMode::WordWrap);
    measuring.setText(URLLinkManager::getStringForAttributedString(user.displayDescription()));
    descriptionStrings_ = LRVUtilities::linesGroupForLinesCount(measuring, kLinesPerPage);
}

// Pages run from 0 to count, so a page above count is ignored. The scroll is animated, and its end
// callback brings the arrows back.
void LRVShopProfileView::scrollToPage(long page) {
    auto strip = collectionView();
    const long count = static_cast<long>(descriptionStrings_.size());
    if (page > count)
        return;
    strip->scrollToItemAtIndexPath(indexPathForPage(page), ui::CollectionViewScrollPositionLeft,
                                   true);
}

// Jumps straight to page 0, whichever page is shown.
void LRVShopProfileView::tapLeftButton() {
    // Both arrows stay hidden while the strip moves, so a second tap cannot start another scroll
    // midway.
    leftButton()->setHidden(true);
    rightButton()->setHidden(true);
    scrollToPage(0);
}

void LRVShopProfileView::tapRightButton() {
    leftButton()->setHidden(true);
    rightButton()->setHidden(true);
    // Description pages start at 1, so count is also the last page: with three strings, a tap on
    // page 2 leads to page 3.
    const long page = selectedPage();
    const long count = static_cast<long>(descriptionStrings_.size());
    scrollToPage(page < count ? page + 1 : count - 1);
}

// Sets the arrows and the overlay to suit the page the strip rests on. With three strings, page 0
// shows only the right arrow, pages 1 and 2 show both and page 3 only the left; with no strings,
// page 0 shows neither.
void LRVShopProfileView::changeButtonsWithScrollView(ui::ScrollView&) {
    const long page = selectedPage();
    const long count = static_cast<long>(descriptionStrings_.size());
    leftButton()->setHidden(page == 0);
    rightButton()->setHidden(page >= count);
    std::weak_ptr<LRVShopProfileView> weak = self<LRVShopProfileView>();
    const bool described = page > 0;
    ui::View::animateWithDuration(
        kFadeDuration,
        [weak, described] {
            if (auto header = weak.lock())
                header->blackView()->setAlpha(described ? 1 : 0);
        },
        [weak, described](bool) {
            if (auto header = weak.lock())
                header->leftButton()->setHidden(!described);
        });
}

long LRVShopProfileView::numberOfSectionsInCollectionView(ui::CollectionView&) {
    return 2;
}

// An empty list leaves section 1 without items, so the strip has just the main page.
long LRVShopProfileView::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) {
    return section == 0 ? 1 : static_cast<long>(descriptionStrings_.size());
}

std::shared_ptr<ui::CollectionViewCell> LRVShopProfileView::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = LRVUtilities::dequeueReusableCellWithClass<LRVShopProfileMainCell>(
            collectionView, indexPath);
        cell->setUser(user());
        return cell;
    }
    auto cell = LRVUtilities::dequeueReusableCellWithClass<LRVShopProfileDescriptionCell>(
        collectionView, indexPath);
    const std::size_t item = static_cast<std::size_t>(indexPath.row);
    // An item past the end gets empty text instead of an out-of-range read.
    const std::string text = item < descriptionStrings_.size() ? descriptionStrings_[item] : "";
    auto label = cell->descriptionLabel();
    graphics::AttributedString attributed(text, label->font(), Color::white());
    NSMutableAttributedString_LRVHashtag::setHastagLinkToOriginalText(attributed, text);
    label->setAttributedText(attributed);
    // Link taps go to the LinkLabelDelegate side of the base view, not to the cell, though the
    // cell's class is such a delegate too.
    label->setDelegate(std::static_pointer_cast<ui::LinkLabelDelegate>(
        std::static_pointer_cast<LRVProfileBaseView>(self<LRVShopProfileView>())));
    return cell;
}

ui::Size LRVShopProfileView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewFlowLayout&, const ui::IndexPath&) {
    return collectionView.bounds().size;
}

void LRVShopProfileView::scrollViewWillBeginDragging(ui::ScrollView&) {
    leftButton()->setHidden(true);
    rightButton()->setHidden(true);
}

// Ends a finger swipe; scrolls begun by scrollToPage end in scrollViewDidEndScrollingAnimation
// instead.
void LRVShopProfileView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    changeButtonsWithScrollView(scrollView);
}

void LRVShopProfileView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    changeButtonsWithScrollView(scrollView);
}

// Acts only if the strip has the main cell at hand; otherwise the cast gives null and the press
// does nothing.
void LRVShopProfileView::pressProfileButton() {
    auto strip = collectionView();
    auto cell = std::dynamic_pointer_cast<LRVShopProfileMainCell>(
        strip->cellForItemAtIndexPath(indexPathForPage(0)));
    if (cell)
        cell->pressIconButton();
}
