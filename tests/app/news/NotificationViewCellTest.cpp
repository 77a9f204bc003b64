#include "app/news/NotificationViewCell.h"

#include <gtest/gtest.h>

#include "app/news/NewsPorts.h"
#include "app/news/NoticePostButton.h"
#include "app/news/Notification.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/timeline/PostPictures.h"
#include "app/uikit/CellButton.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

class NotificationViewCellTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<NotificationViewCell> cell;

    // The service takes over the endpoints and gets its photos before the cell exists, so that
    // every picture the cell asks for is answered locally.
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        posttest::servePhotos(service);
        accounttest::becomeMember(42);
        cell = std::make_shared<NotificationViewCell>(ui::TableViewCellStyle::Default,
                                                      NotificationViewCell::kReuseIdentifier,
                                                      NewsPortAdapters::make().pictures);
    }
    // Post i has identifier 500 + i and picture i + 1, so three posts are 500 to 502 with pictures
    // 1 to 3.
    Json posts(int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"identifier", 500 + i},
                            {"targetFile", service.url("/img/" + std::to_string(i + 1))}});
        return list;
    }
    // Passing null as `targetPosts` builds an item without that key and with a count of 0, which
    // is not the same as passing an empty array. The relation defaults to not followed, the state
    // in which a follow row can offer its button.
    std::shared_ptr<Notification> item(int action, int others, Json targetPosts, int follow = 0) {
        Json d = {{"action", action},
                  {"otherUsersCount", others},
                  {"postsCount", targetPosts.is_array() ? targetPosts.size() : 0},
                  {"user",
                   {{"identifier", 7},
                    {"displayName", "Ann"},
                    {"follow", follow},
                    {"targetFile", service.url("/img/9")}}},
                  {"created", "2026-01-01 00:00:00"}};
        if (!targetPosts.is_null())
            d["targetPosts"] = targetPosts;
        return Notification::initWithDictionary(d);
    }
};

TEST_F(NotificationViewCellTest, LayoutByAction) {
    struct Case {
        const char* name;
        std::shared_ptr<Notification> item;
        // 1 is the member's own list and 0 the following list. The same follow item has a button
        // in the first and none in the second.
        long type;
        double x;
        double width;  // the label's, B − 8
        bool left, right, follow, thumbnails;
    };
    // The text starts at 60 beside the member's picture and at 8 without it. Next to the member's
    // picture it is 252 wide; a post picture on the right takes 64 of that, leaving 188, and the
    // follow button takes 94, leaving 158. The last case keeps the width of 188 although the post
    // picture is hidden, so the width does not simply follow from what is visible.
    const Case cases[] = {
        {"likes of several posts", item(12, 0, posts(3)), 1, 60, 252, true, false, false, true},
        {"grouped with others, one post", item(13, 2, posts(1)), 1, 8, 222, false, true, false,
         false},
        {"one post, nobody else", item(14, 0, posts(1)), 1, 60, 188, true, true, false, false},
        {"no post, nobody else", item(2, 0, nullptr), 1, 60, 252, true, false, false, false},
        {"follow, not followed, own list", item(0, 0, nullptr), 1, 60, 158, true, false, true,
         false},
        {"follow, already followed", item(4, 0, nullptr, 1), 1, 60, 252, true, false, false, false},
        {"follow on the following list", item(0, 0, nullptr), 0, 60, 252, true, false, false,
         false},
        {"popular pick", item(8, 0, posts(1)), 1, 8, 222, false, true, false, false},
        {"reply with its post", item(10, 0, posts(1)), 1, 60, 188, true, true, false, false},
        {"reply without a post keeps the picture hidden", item(11, 0, nullptr), 1, 60, 188, true,
         false, false, false},
    };
    for (const auto& c : cases) {
        // One cell serves all cases, so each item also has to undo what the one before it left
        // visible.
        cell->setNotification(c.item, c.type, {0, 3});
        EXPECT_DOUBLE_EQ(cell->attributedLabel()->frame().x(), c.x) << c.name;
        EXPECT_DOUBLE_EQ(cell->attributedLabel()->frame().width(), c.width) << c.name;
        EXPECT_DOUBLE_EQ(cell->dateLabel()->frame().x(), c.x) << c.name;
        EXPECT_EQ(!cell->userImageButton()->isHidden(), c.left) << c.name;
        EXPECT_EQ(!cell->targetPostButton()->isHidden(), c.right) << c.name;
        EXPECT_EQ(!cell->followButton()->isHidden(), c.follow) << c.name;
        EXPECT_EQ(!cell->postsView()->isHidden(), c.thumbnails) << c.name;
        if (c.follow) {
            // The tag is the row from the index path {0, 3}, which lets a press on the button be
            // traced to its row.
            EXPECT_EQ(cell->followButton()->tag(), 3) << c.name;
            // The pill keeps its rounded ends on a button twice its picture's width.
            EXPECT_TRUE(
                cell->followButton()->backgroundImageForState(ui::ControlStateNormal).isResizable())
                << c.name;
        }
    }
}

TEST_F(NotificationViewCellTest, DateAndSeparatorFollowTheText) {
    cell->setNotification(item(2, 0, nullptr), 1, {0, 0});
    const double textBottom = cell->attributedLabel()->frame().maxY();
    EXPECT_DOUBLE_EQ(cell->dateLabel()->frame().y(), textBottom + 4);
    // The content counts as at least 52 high, however short the text is. The separator follows 8
    // below that, here at 60.
    const double bottom = std::max(cell->dateLabel()->frame().maxY(), 52.0);
    EXPECT_DOUBLE_EQ(bottom, 52) << "a short text ends above 52";
    EXPECT_DOUBLE_EQ(cell->lineImageView()->frame().y(), bottom + 8);
    EXPECT_DOUBLE_EQ(cell->postsView()->frame().y(), 60);
    EXPECT_DOUBLE_EQ(cell->lineImageView()->frame().height(), 2);

    // A post picture on the right pushes the separator down to 76, from 60 for the same kind of
    // short row without one.
    cell->setNotification(item(14, 0, posts(1)), 1, {0, 0});
    EXPECT_DOUBLE_EQ(cell->lineImageView()->frame().y(), 76);
    cell->setNotification(item(12, 0, posts(3)), 1, {0, 0});
    // 52 for the content, 74.5 for the thumbnails of three posts and 16 of space put the line at
    // 142.5. With nine posts the thumbnails take 151, which puts it at 219.
    EXPECT_DOUBLE_EQ(cell->lineImageView()->frame().y(), 52 + 74.5 + 16);
    cell->setNotification(item(12, 0, posts(9)), 1, {0, 0});
    EXPECT_DOUBLE_EQ(cell->lineImageView()->frame().y(), 52 + 151 + 16);
    for (std::size_t i = 0; i < NotificationViewCell::kThumbnails; ++i) {
        EXPECT_FALSE(cell->buttons()[i]->isHidden()) << i;
        EXPECT_EQ(cell->buttons()[i]->tag(), static_cast<long>(i));
    }
    EXPECT_EQ(cell->buttons().size(), 8u) << "9 posts show 8";
    // Going from nine posts back to three has to hide the buttons that are no longer needed,
    // together with their shadows. Index 3 is the first of them.
    cell->setNotification(item(12, 0, posts(3)), 1, {0, 4});
    EXPECT_TRUE(cell->buttons()[3]->isHidden());
    EXPECT_TRUE(cell->buttonsShadows()[3]->isHidden());
    // A thumbnail carries two numbers: `noticeIndex` is the row, here 4, and the tag checked above
    // is the post's position within that row. A tap needs both to find its post.
    EXPECT_EQ(cell->buttons()[0]->noticeIndex(), 4u);
}

TEST_F(NotificationViewCellTest, IconsOfIncentivesCannotBeTappedAndLatePicturesGoToTheirRow) {
    cell->setNotification(Notification::initWithDictionary({{"action", 6}}), 1, {0, 0});
    EXPECT_FALSE(cell->userImageButton()->isHidden());
    EXPECT_FALSE(cell->userImageButton()->isEnabled());
    // The button is disabled, so its picture has to be set for the disabled state; that is the
    // state to ask for here.
    EXPECT_FALSE(
        cell->userImageButton()->backgroundImageForState(ui::ControlStateDisabled).empty());
    cell->setNotification(
        Notification::initWithDictionary(
            {{"action", 9}, {"celebrityIncentive", {{"iconFile", service.url("/img/3")}}}}),
        1, {0, 1});
    EXPECT_FALSE(cell->userImageButton()->isEnabled());
    // The row changes before the picture arrives: it is not shown.
    cell->setNotification(item(0, 0, nullptr), 1, {0, 2});
    // The ftp address is not loaded, so this member has no picture of its own. Whatever appeared
    // on the button could only have come from an earlier row.
    auto other = Notification::initWithDictionary(
        {{"action", 0}, {"user", {{"identifier", 8}, {"targetFile", "ftp://x/y.png"}}}});
    cell->setNotification(other, 1, {0, 5});
    // Without this wait the button might be empty only because the download was still running.
    // Once the queue is done, the advance gives the late result its chance to be delivered, and
    // the cell has to discard it.
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
    advance(1);
    EXPECT_TRUE(cell->userImageButton()->backgroundImageForState(ui::ControlStateNormal).empty())
        << "neither the old row's picture nor a non-web address";
}

// A member without an icon (the service sends an empty text) still shows a face to tap, the
// default member icon, and never the previous row's picture.
TEST_F(NotificationViewCellTest, AMemberWithoutAnIconShowsTheDefaultIcon) {
    // A row with a real picture comes first, so that there is something the next row could wrongly
    // keep.
    cell->setNotification(item(0, 0, nullptr), 1, {0, 0});
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
    advance(1);
    const auto previous = cell->userImageButton()->backgroundImageForState(ui::ControlStateNormal);
    // If the first picture had not arrived, the comparison with `previous` further down would
    // prove nothing, so the test stops here.
    ASSERT_FALSE(previous.empty());
    cell->setNotification(
        Notification::initWithDictionary(
            {{"action", 0},
             {"user", {{"identifier", 8}, {"displayName", "Bo"}, {"targetFile", ""}}}}),
        1, {0, 1});
    ImageCacheManager::sharedInstance().downloadQueue().waitUntilAllOperationsAreFinished();
    advance(1);
    const auto shown = cell->userImageButton()->backgroundImageForState(ui::ControlStateNormal);
    EXPECT_FALSE(cell->userImageButton()->isHidden());
    // Unlike the incentive icons, this one stands for a member, so it has to stay enabled.
    EXPECT_TRUE(cell->userImageButton()->isEnabled());
    ASSERT_FALSE(shown.empty());
    // Being different from the old picture is not enough, as a wrong image would pass too. The
    // next check therefore compares the pixels with the default icon, cut with the cell's own
    // mask.
    EXPECT_NE(shown.pixels(), previous.pixels());
    EXPECT_EQ(shown.pixels(), ImageMask::defaultUserIcon(NotificationViewCell::kIconMask).pixels());
}

}  // namespace
