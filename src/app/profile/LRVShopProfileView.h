#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/points/PointsPorts.h"
#include "app/social/LRVProfileBaseView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"

namespace ui {
class Button;
class CollectionView;
class ImageView;
}  // namespace ui

// A seller's profile header, 160 points high over the shop's banner: a horizontally paged
// strip whose page 0 shows the icon and name and whose following pages show the
// description four lines at a time over a darkened banner; arrows page through it.
class LRVShopProfileView : public LRVProfileBaseView,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout {
  public:
    static constexpr double kHeight = 160;
    static constexpr double kFadeDuration = 0.2;
    static constexpr long kLinesPerPage = 4;

    explicit LRVShopProfileView(const ui::Rect& frame);
    // The header as its layout makes it, cells registered, overlay transparent.
    // The banner comes through `images`.
    static std::shared_ptr<LRVShopProfileView> initWithFrame(
        const ui::Rect& frame, std::shared_ptr<PointsPorts::Images> images);

    void awakeFromNib() override;
    void layoutSubviews() override;

    void setUser(const std::shared_ptr<User>& user) override;
    double heightForFrame() override;
    void pressProfileButton() override;
    // Hashtags in the description pages go to the info delegate, as in the common header.

    bool canScroll() const;
    long selectedPage() const;
    static ui::IndexPath indexPathForPage(long page);
    void tapLeftButton();
    void tapRightButton();
    void changeButtonsWithScrollView(ui::ScrollView& scrollView);

    // Collection data source and delegate.
    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView,
                                              long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                        ui::CollectionViewFlowLayout& layout,
                                                        const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    const std::vector<std::string>& descriptionStrings() const { return descriptionStrings_; }
    std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_.lock(); }
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<ui::ImageView> shadowView() const { return shadowView_.lock(); }
    std::shared_ptr<ui::View> blackView() const { return blackView_.lock(); }
    std::shared_ptr<ui::Button> leftButton() const { return leftButton_.lock(); }
    std::shared_ptr<ui::Button> rightButton() const { return rightButton_.lock(); }

  private:
    std::shared_ptr<PointsPorts::Images> images_;
    void showBanner(const User& user);
    void splitDescription(const User& user);
    void scrollToPage(long page);

    std::vector<std::string> descriptionStrings_;
    std::weak_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::ImageView> shadowView_;
    std::weak_ptr<ui::View> blackView_;
    std::weak_ptr<ui::Button> leftButton_;
    std::weak_ptr<ui::Button> rightButton_;
};
