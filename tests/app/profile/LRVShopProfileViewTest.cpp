// The shop header: pages of the description, arrows and overlay, banner, hashtags.

#include <gtest/gtest.h>

#include "app/points/PointsTestSupport.h"
#include "app/profile/LRVShopProfileDescriptionCell.h"
#include "app/profile/LRVShopProfileMainCell.h"
#include "app/profile/LRVShopProfileView.h"
#include "app/service/User.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/social/LRVProfileInfoDelegate.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// Records the hashtags the header hands over, so a test can check both their text and that a web
// link adds none.
struct InfoDelegate : LRVProfileInfoDelegate {
    std::vector<std::string> hashtags;
    void profileInfoDidSelectHashtag(const std::string& hashtag) override {
        hashtags.push_back(hashtag);
    }
};

class LRVShopProfileViewTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;

    // The base SetUp has to run first because the header is added to the root view it provides.
    // The service takes over the endpoints and learns its routes before a user can make the header
    // ask for pictures.
    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        service.route("GET", "/pictures/banner.jpg",
                      CannedResponse::text(pointstest::picture(640, 320, 0.3), "image/jpeg"));
        service.route("GET", "/pictures/icon.jpg",
                      CannedResponse::text(pointstest::picture(140, 140, 0.7), "image/jpeg"));
        header =
            LRVShopProfileView::initWithFrame({0, 64, 320, 300}, PointsPortAdapters::make().images);
        root->view()->addSubview(header);
    }

    std::shared_ptr<User> seller(int lines) {
        auto made = std::make_shared<User>();
        made->setIdentifier(9);
        made->setDisplayName(std::string("Hana's Flower Shop"));
        made->setIconFile(service.url("/pictures/icon.jpg"));
        made->setBackgroundImage(service.url("/pictures/banner.jpg"));
        std::string description;
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        for (int i = 1; i <= lines; ++i)
            description += (i > 1 ? "\n" : "") + std::string("Line ") + std::to_string(i) +
                           (i == 5 ? " of our #spring bouquets" : " of the shop");
        LIRVANE_GCC12_STRING_BOUNDS_END
        made->setDisplayDescription(description);
        return made;
    }

    // Advances one second in ten steps, so that a scroll or fade can finish, then lays out what is
    // still pending. Reading the page, the arrows or the overlay's alpha before this could catch
    // them halfway.
    void settle() {
        for (int i = 0; i < 10; ++i)
            advance(0.1);
        ui::View::layoutPendingViews();
    }

    std::shared_ptr<LRVShopProfileView> header;
};

TEST_F(LRVShopProfileViewTest, NineLinesMakeThreeDescriptionPagesAndTheArrowsPageThrough) {
    header->setUser(seller(9));
    header->sizeFit();
    EXPECT_EQ(header->frame().height(), 160);
    // Four lines go on a page, so nine lines split into 4, 4 and 1. The newline after a page's
    // fourth line stays with that page, which is why page two ends in one and the last page does
    // not.
    ASSERT_EQ(header->descriptionStrings().size(), 3u);
    EXPECT_EQ(header->descriptionStrings()[1],
              "Line 5 of our #spring bouquets\nLine 6 of the shop\nLine 7 of the shop\nLine 8 "
              "of the shop\n");
    EXPECT_EQ(header->descriptionStrings()[2], "Line 9 of the shop");
    auto strip = header->collectionView();
    // Section 0 holds the main cell and section 1 the three description pages, 1 + 3 = 4, so the
    // valid pages run from 0 to 3.
    EXPECT_EQ(strip->numberOfItemsInSection(0) + strip->numberOfItemsInSection(1), 4);
    settle();
    EXPECT_EQ(header->selectedPage(), 0);
    EXPECT_TRUE(header->leftButton()->isHidden());
    EXPECT_FALSE(header->rightButton()->isHidden());
    EXPECT_EQ(header->blackView()->alpha(), 0);

    ASSERT_TRUE(tapOn("Next page"));
    settle();
    EXPECT_EQ(header->selectedPage(), 1);
    EXPECT_EQ(header->blackView()->alpha(), 1);
    EXPECT_FALSE(header->leftButton()->isHidden());
    EXPECT_FALSE(header->rightButton()->isHidden());
    ASSERT_TRUE(tapOn("Next page"));
    settle();
    EXPECT_EQ(header->selectedPage(), 2);
    ASSERT_TRUE(tapOn("Next page"));
    settle();
    EXPECT_EQ(header->selectedPage(), 3);
    EXPECT_TRUE(header->rightButton()->isHidden()) << "the last page";
    // One tap goes from page 3 straight back to page 0, not to page 2.
    ASSERT_TRUE(tapOn("Previous page"));
    settle();
    EXPECT_EQ(header->selectedPage(), 0);
    EXPECT_EQ(header->blackView()->alpha(), 0);
    EXPECT_TRUE(header->leftButton()->isHidden());
}

TEST_F(LRVShopProfileViewTest, AnEmptyDescriptionRemovesThePages) {
    header->setUser(seller(9));
    auto quiet = seller(0);
    quiet->setDisplayDescription(std::string());
    // Both users have identifier 9, so the header must take the new description even when the
    // identifier has not changed.
    header->setUser(quiet);
    EXPECT_FALSE(header->canScroll());
    EXPECT_TRUE(header->descriptionStrings().empty());
    EXPECT_EQ(header->collectionView()->numberOfItemsInSection(1), 0);
    EXPECT_TRUE(header->rightButton()->isHidden());
    EXPECT_EQ(LRVShopProfileView::indexPathForPage(0), (ui::IndexPath{0, 0}));
    // Page 0 is the single item of section 0. Later pages sit in section 1, one lower: page 3 is
    // item 3 - 1 = 2.
    EXPECT_EQ(LRVShopProfileView::indexPathForPage(3), (ui::IndexPath{1, 2}));
}

TEST_F(LRVShopProfileViewTest, HashtagsGoToTheInfoDelegateAndWebLinksOpen) {
    auto delegate = std::make_shared<InfoDelegate>();
    header->setInfoDelegate(delegate);
    header->setUser(seller(9));
    ui::LinkLabel label;
    // The link arrives percent-encoded: %23 is the number sign, so the delegate receives
    // "#spring". False means the header dealt with the link itself, true leaves it to the label to
    // open.
    EXPECT_FALSE(header->linkLabelShouldFollowLink(label, "%23spring"));
    EXPECT_TRUE(header->linkLabelShouldFollowLink(label, "https://shop.example/"));
    EXPECT_EQ(delegate->hashtags, std::vector<std::string>{"#spring"});
}

TEST_F(LRVShopProfileViewTest, ABannerThatFailsShowsTheOverlayError) {
    auto broken = seller(2);
    // No route answers this path, so the banner request fails while the icon still loads.
    broken->setBackgroundImage(service.url("/pictures/missing.jpg"));
    header->setUser(broken);
    ASSERT_TRUE(runUntil([] { return ui::ProgressOverlay::isVisible(); }));
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->kind(), ui::ProgressOverlayKind::Error);
}

TEST_F(LRVShopProfileViewTest, PageZeroAndADescriptionPageLookRight) {
    header->setUser(seller(9));
    header->sizeFit();
    // Both pictures load asynchronously, the banner into the header and the icon into the main
    // cell's button. The capture waits for each, or the image would depend on which answer came
    // first.
    ASSERT_TRUE(runUntil([&] { return !header->imageView()->image().empty(); }));
    auto strip = header->collectionView();
    ASSERT_TRUE(runUntil([&] {
        auto cell = std::dynamic_pointer_cast<LRVShopProfileMainCell>(
            strip->cellForItemAtIndexPath({0, 0}));
        return cell && !cell->userImageButton()->imageForState(ui::ControlStateNormal).empty();
    }));
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*header, 2),
                                               "points/shop_header_page0.png"));
    ASSERT_TRUE(tapOn("Next page"));
    settle();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*header, 2),
                                               "points/shop_header_description.png"));
}

}  // namespace
