#include <gtest/gtest.h>

#include "TimelineTestSupport.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/timeline/NewsViewCell.h"
#include "app/timeline/OfficialViewCell.h"
#include "app/timeline/TimelinePorts.h"
#include "app/uikit/BadgeView.h"
#include "app/uikit/CellButton.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// Makes a plain 8 by 8 picture, so a test can tell which file is shown by the colour of a single
// pixel.
std::string png(const graphics::Color& colour) {
    graphics::Context context({8, 8}, true, 1);
    context.setFillColor(colour);
    context.fillRect({0, 0, 8, 8});
    auto bytes = graphics::encodePNG(context.makeImage());
    return std::string(bytes.begin(), bytes.end());
}

class OfficialAndNewsCellsTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        // Makes users 11 and 12 sellers. Their badges differ on purpose: 11 has the number 3,
        // while 12 has a word in place of a number. Other identifiers, such as 40, stand for
        // ordinary users.
        LRVApplicationMetadata::sharedInstance().saveAppModesFromJSONResponse(
            {{"shop", {{"version", "0.1"}, {"ids", {11, 12}}}},
             {"downloadTrackingForVersion", "1.0.0"},
             {"rewardVisibledForVersion", "1.0.0"},
             {"shop_badge", {{"id", "b"}, {"badges", {{"11", 3}, {"12", "many"}}}}}});
    }
    // A cell built in code isn't loaded from a storyboard, so awakeFromNib is called by hand to
    // finish its set-up before data is given to it.
    static std::shared_ptr<OfficialViewCell> officialCell() {
        const auto ports = TimelinePortAdapters::make();
        auto cell = std::make_shared<OfficialViewCell>(
            ui::TableViewCellStyle::Default, "OfficialCell2", ports.officialCells, ports.member);
        cell->awakeFromNib();
        return cell;
    }
    static std::shared_ptr<NewsViewCell> newsCell() {
        auto cell = std::make_shared<NewsViewCell>(ui::TableViewCellStyle::Default, "NewsViewCell");
        cell->awakeFromNib();
        return cell;
    }
    // Values in `extra` win over the defaults, because update overwrites keys that exist already.
    // Without it the user has just an identifier and a name, such as U40.
    static std::shared_ptr<User> user(std::int64_t identifier, Json extra = Json::object()) {
        LIRVANE_GCC12_STRING_BOUNDS_BEGIN
        Json dictionary = {{"identifier", identifier},
                           {"displayName", "U" + std::to_string(identifier)}};
        LIRVANE_GCC12_STRING_BOUNDS_END
        dictionary.update(extra);
        return User::initWithDictionary(dictionary);
    }
    // A route that answers after `delay` seconds with a picture of `colour`.
    void picture(const std::string& path, const graphics::Color& colour, double delay = 0) {
        // The delay belongs to this one path, which lets a test decide the order in which two
        // pictures arrive.
        CannedResponse response = CannedResponse::text(png(colour), "image/png");
        response.delaySeconds = delay;
        service.route("GET", path, response);
    }
    // Red, green, blue and alpha of a pixel (straight, 0-255).
    struct Pixel {
        int r, g, b, a;
    };
    // The position must lie inside the image, as the pixel is read without a check here.
    static Pixel at(const graphics::Image& image, int x, int y) {
        const std::uint8_t* p = image.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // The middle is used for colours because masking makes an icon's corners transparent.
    static Pixel centre(const graphics::Image& image) {
        return at(image, image.width() / 2, image.height() / 2);
    }
};

TEST_F(OfficialAndNewsCellsTest, CountsAreDisabledAtZeroAndCarryTheRow) {
    auto cell = officialCell();
    // One count is zero and two are not, so the same call shows a disabled button beside an
    // enabled one.
    cell->setOfficial(user(40, {{"followerCount", 0}, {"followsCount", 1}, {"photosCount", 2}}),
                      {3, 5});
    EXPECT_FALSE(cell->followerCountButton()->isEnabled());
    EXPECT_EQ(cell->followerCountButton()->titleForState(ui::ControlStateNormal), "0 followers");
    EXPECT_TRUE(cell->followCountButton()->isEnabled());
    EXPECT_EQ(cell->photoCountButton()->titleForState(ui::ControlStateNormal), "2 photos");
    // The tag carries the row, 5, and leaves out the section, 3. A handler that gets just the
    // button can find the row from it, while the cell keeps the full index path.
    for (const auto& button :
         {cell->followerCountButton(), cell->followCountButton(), cell->photoCountButton(),
          cell->followButton(), cell->userIconImageButton()})
        EXPECT_EQ(button->tag(), 5);
    EXPECT_EQ(cell->indexPath(), (ui::IndexPath{3, 5}));
}

TEST_F(OfficialAndNewsCellsTest, TheFollowButtonShowsTheStateAndHidesForTheMember) {
    auto cell = officialCell();
    // The same cell is used for all three users, so each step also proves that the state of the
    // user before is replaced.
    cell->setOfficial(user(40, {{"follow", 1}}), {1, 0});
    EXPECT_EQ(cell->followButton()->titleForState(ui::ControlStateNormal), "Following");
    EXPECT_EQ(cell->followButton()->titleColorForState(ui::ControlStateNormal),
              graphics::Color(0.88, 0.32, 0.43, 1));
    EXPECT_TRUE(
        cell->followButton()->backgroundImageForState(ui::ControlStateNormal).isResizable());
    EXPECT_FALSE(
        cell->followButton()->backgroundImageForState(ui::ControlStateHighlighted).empty());
    cell->setOfficial(user(41, {{"follow", 0}}), {1, 0});
    EXPECT_EQ(cell->followButton()->titleForState(ui::ControlStateNormal), "Follow");
    EXPECT_FALSE(cell->followButton()->isHidden());
    // User 7 is the signed-in member, who can't follow themselves.
    cell->setOfficial(user(7), {1, 0});
    EXPECT_TRUE(cell->followButton()->isHidden());
}

TEST_F(OfficialAndNewsCellsTest, SellersGetTheBadgeAndTheLimitedLabelOthersLoseThem) {
    auto cell = officialCell();
    // Taken before a seller is shown, as the frame the description must return to once the shop
    // label is gone.
    const ui::Rect storyboard = cell->originalDescriptionFrame();
    cell->setOfficial(user(11), {1, 0});
    cell->layoutIfNeeded();
    ASSERT_NE(cell->badgeView(), nullptr);
    EXPECT_EQ(cell->badgeView()->badgeCount(), 3);
    EXPECT_EQ(cell->badgeView()->superview(), cell);
    EXPECT_FALSE(cell->shopButton()->isHidden());
    EXPECT_EQ(cell->shopButton()->titleForState(ui::ControlStateNormal), "Limited");
    const ui::Rect shortened = cell->descriptionLabel()->frame();
    // The top moves down to the lower edge of the shop button while the bottom stays, so the text
    // gets shorter and isn't pushed out of the row.
    EXPECT_DOUBLE_EQ(shortened.y(), cell->shopButton()->frame().maxY());
    EXPECT_DOUBLE_EQ(shortened.maxY(), storyboard.maxY());

    cell->setOfficial(user(12), {1, 1});
    EXPECT_EQ(cell->badgeView()->badgeCount(), 0) << "a badge that is no number counts 0";
    // User 12 is still a seller, so the badge view exists but is hidden at a count of 0. It is
    // taken away altogether for a user who sells nothing.
    EXPECT_TRUE(cell->badgeView()->isHidden());

    // Holding the old badge keeps it alive after the cell lets go of it, so the test can check
    // that it has also left the view tree.
    auto badge = cell->badgeView();
    cell->setOfficial(user(40), {1, 2});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->badgeView(), nullptr);
    EXPECT_EQ(badge->superview(), nullptr);
    EXPECT_TRUE(cell->shopButton()->isHidden());
    EXPECT_EQ(cell->descriptionLabel()->frame(), storyboard);
    cell->setOfficial(user(11), {1, 3});
    EXPECT_NE(cell->badgeView(), nullptr) << "made again for the next seller";
}

TEST_F(OfficialAndNewsCellsTest, AnIconOfAnEarlierUserIsDropped) {
    // The first user's red icon takes 0.2 seconds and the second user's blue one comes at once, so
    // red arrives when the cell already belongs to user 41.
    picture("/icons/slow.png", graphics::Color::rgb255(255, 0, 0), 0.2);
    picture("/icons/fast.png", graphics::Color::rgb255(0, 0, 255));
    auto cell = officialCell();
    cell->setOfficial(user(40, {{"iconFile", service.url("/icons/slow.png")}}), {1, 0});
    cell->setOfficial(user(41, {{"iconFile", service.url("/icons/fast.png")}}), {1, 1});
    auto icon = cell->userIconImageButton();
    ASSERT_TRUE(runUntil([&] { return !icon->backgroundImageForState(0).empty(); }));
    // Waits until both icons have been asked for and everything is quiet. Checking earlier could
    // pass just because the red icon had not arrived yet.
    runUntil([&] { return service.requestCount() == 2; });
    runUntilQuiet();
    // The limits of 230 and 25 leave room for small changes from scaling and drawing, so the test
    // asks for clearly blue rather than exactly 255 and 0.
    const auto colour = centre(icon->backgroundImageForState(0));
    EXPECT_GT(colour.b, 230) << "the later user's icon stays";
    EXPECT_LT(colour.r, 25);
    // A cached icon shows at once, masked: the corners are transparent.
    cell->setOfficial(user(42, {{"iconFile", service.url("/icons/slow.png")}}), {1, 2});
    // The icon is read straight after setOfficial with no waiting between. It works because the
    // red picture was cached when it arrived, although the cell had dropped it.
    const auto masked = icon->backgroundImageForState(0);
    ASSERT_FALSE(masked.empty());
    EXPECT_LT(at(masked, 0, 0).a, 25);
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
}

TEST_F(OfficialAndNewsCellsTest, ARowOfTwoShowsTwoSlotsTaggedFromTheLineNumber) {
    auto cell = newsCell();
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    auto posts =
        std::vector<std::shared_ptr<Post>>{Post::initWithDictionary(timelinetest::postJSON(1)),
                                           Post::initWithDictionary(timelinetest::postJSON(2))};
    // The last argument is the index of the row's first post, and slots count on from it: 12, then
    // 13. The third slot has no post and is hidden.
    cell->setPosts(posts, {0, 4}, 12);
    auto buttons = cell->photoImageButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_FALSE(buttons[0]->isHidden());
    EXPECT_EQ(buttons[0]->tag(), 12);
    EXPECT_EQ(buttons[1]->tag(), 13);
    EXPECT_TRUE(buttons[2]->isHidden());
    EXPECT_TRUE(buttons[0]->isExclusiveTouch());
}

TEST_F(OfficialAndNewsCellsTest, APhotoFadesInOnlyWhileTheCellShowsItsRow) {
    picture("/photos/slow.png", graphics::Color::rgb255(255, 0, 0), 0.2);
    picture("/photos/fast.png", graphics::Color::rgb255(0, 255, 0));
    auto cell = newsCell();
    auto slow = Post::initWithDictionary(
        {{"identifier", 1}, {"photos", {service.url("/photos/slow.png")}}});
    auto fast = Post::initWithDictionary(
        {{"identifier", 2}, {"photos", {service.url("/photos/fast.png")}}});
    // The first entry decides. Because it is null the slot stays empty, and the "x" after it isn't
    // tried instead.
    auto none = Post::initWithDictionary({{"identifier", 3}, {"photos", {nullptr, "x"}}});
    cell->setPosts({slow}, {0, 0}, 0);
    // This view is kept through the whole test, since the cell reuses its slots and slot 0
    // receives all the later pictures.
    auto photo = cell->photoImageButtons()[0]->photoImageView();
    EXPECT_EQ(photo->alpha(), 0) << "transparent until its picture arrives";
    // The cell moves to row 1 while the red photo is still on its way. Its line number is 3, as
    // row 0 covers indexes 0 to 2.
    cell->setPosts({fast, none}, {0, 1}, 3);
    ASSERT_TRUE(runUntil([&] { return !photo->image().empty(); }));
    // The alpha already reads 1 while the fade is running, because the view holds the final value
    // and the layer plays the animation. That is why the animation keys are checked separately.
    EXPECT_EQ(photo->alpha(), 1);
    EXPECT_NE(photo->layer().animationKeys().size(), 0u) << "it fades in";
    runUntilQuiet();
    EXPECT_GT(centre(photo->image()).g, 230) << "the earlier row's photo is dropped";
    EXPECT_TRUE(cell->photoImageButtons()[1]->photoImageView()->image().empty())
        << "a null first photo leaves the slot empty";
    // A cached photo shows at once, opaque.
    cell->setPosts({slow}, {0, 2}, 6);
    // Nothing runs between setPosts and this check, so the picture must come from the cache, where
    // the red photo was kept although its row had gone. The alpha of 1 shows that no wait for a
    // download is involved.
    EXPECT_FALSE(photo->image().empty());
    EXPECT_EQ(photo->alpha(), 1);
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
}

}  // namespace
