#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVLikePhotoLabelView.h"
#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVPostViewCellDelegate.h"
#include "app/profile/LRVProfileInfoCell.h"
#include "app/profile/LRVProfileTabButton.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/LRVLogUserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/TestFixture.h"

namespace {

using namespace profiletest;

class ProfileCellsTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        accounttest::becomeMember(7);
    }
};

TEST_F(ProfileCellsTest, LikePhotoLabelViewCentresOrClips) {
    struct Case {
        double width, iconX, labelX, labelWidth;
    } cases[] = {{100, 23, 47, 30}, {40, 0, 20, 24}};
    for (const auto& c : cases) {
        LRVLikePhotoLabelView view({0, 0, c.width, 20});
        view.label()->setFrame({0, 0, 30, 20});
        view.layoutSubviews();
        EXPECT_EQ(view.iconImageView()->frame().x(), c.iconX) << c.width;
        EXPECT_EQ(view.label()->frame().x(), c.labelX) << c.width;
        EXPECT_EQ(view.label()->frame().width(), c.labelWidth) << c.width;
    }
}

TEST_F(ProfileCellsTest, InfoCellShowsCountsAndKeepsTheFollowerCount) {
    auto cell = std::make_shared<LRVProfileInfoCell>(ui::TableViewCellStyle::Default, "info");
    cell->awakeFromNib();
    Json json = userJSON(42, "Ann");
    json["followerCount"] = 0;
    json["likePhotosCount"] = 0;
    auto user = User::initWithDictionary(json);
    cell->setUser(user);
    EXPECT_EQ(cell->photoLabel()->text(), "12");
    EXPECT_TRUE(cell->photoButton()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->followerButton()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->likePhotoButton()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->userFollowButton()->isHidden());
    EXPECT_TRUE(cell->likePhotoCountView()->isHidden());
    EXPECT_EQ(LRVProfileInfoCell::preferredHeightForUser(user), 130);

    // Only a change of state moves the count, never below zero.
    cell->followButtonDidSelectOn(true);
    EXPECT_EQ(cell->followerLabel()->text(), "1");
    cell->followButtonDidSelectOn(true);
    EXPECT_EQ(cell->followerLabel()->text(), "1");
    cell->followButtonDidSelectOn(false);
    cell->followButtonDidSelectOn(false);
    EXPECT_EQ(user->followersCount(), 0);
    EXPECT_FALSE(user->isFollow());

    // The own profile hides the follow button and shows the liked count.
    auto own = User::initWithDictionary(userJSON(7, "Me"));
    cell->setUser(own);
    EXPECT_TRUE(cell->userFollowButton()->isHidden());
    EXPECT_FALSE(cell->likePhotoCountView()->isHidden());
    cell->setUser(nullptr);
    EXPECT_FALSE(cell->photoButton()->isUserInteractionEnabled());
    EXPECT_TRUE(cell->bannerButton()->isHidden());
}

struct CellDelegate : LRVPostViewCellDelegate {
    std::vector<std::int64_t> mentions;
    std::vector<std::string> hashtags;
    std::vector<bool> likes;
    void postViewCellDidSelectMentionUserIdentifier(std::int64_t identifier) override {
        mentions.push_back(identifier);
    }
    void postviewCellDidSelectHashtag(const std::string& hashtag) override {
        hashtags.push_back(hashtag);
    }
    void postViewCellDidChangeLike(LRVPostViewCell&, bool like) override { likes.push_back(like); }
};

TEST_F(ProfileCellsTest, PostCellHeightLinksAndLikes) {
    Json bare = postJSON(5);
    bare.erase("text");
    auto silent = Post::initWithDictionary(bare);
    EXPECT_EQ(LRVPostViewCell::heightForPost(*silent, 300), 453);
    auto post = Post::initWithDictionary(postJSON(6));
    EXPECT_GT(LRVPostViewCell::heightForPost(*post, 300), 453 + 12);

    auto cell = std::make_shared<LRVPostViewCell>(ui::TableViewCellStyle::Default, "post");
    cell->awakeFromNib();
    auto delegate = std::make_shared<CellDelegate>();
    cell->setDelegate(delegate);
    cell->setPost(post);
    EXPECT_TRUE(cell->likeView()->isHidden()) << "no likes, no like line";

    ui::LinkLabel& label = *cell->commentTextLabel();
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "id123"));
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "%EF%BC%83fullwidth"));
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "%23sea"));
    EXPECT_TRUE(cell->linkLabelShouldFollowLink(label, "https://example.org/id"));
    EXPECT_EQ(delegate->mentions, std::vector<std::int64_t>{123});
    EXPECT_EQ(delegate->hashtags, (std::vector<std::string>{"\xEF\xBC\x83"
                                                            "fullwidth",
                                                            "#sea"}));

    int notices = 0;
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, LRVLogUserStatusViewDidLikeNotification, nullptr,
        [&](const foundation::Notification&) { ++notices; });
    cell->likeButtonDidSelectOn(true);
    EXPECT_EQ(post->likeCount(), 1);
    EXPECT_TRUE(post->liked());
    // An answer that repeats the state leaves the count.
    cell->likeButtonDidSelectOn(true);
    EXPECT_EQ(post->likeCount(), 1);
    cell->likeButtonDidSelectOn(false);
    EXPECT_EQ(post->likeCount(), 0);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(delegate->likes, (std::vector<bool>{true, true, false}));
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ProfileCellsTest, TabViewSelectsAndBadges) {
    std::vector<unsigned long> taps;
    auto tabs =
        LRVProfileTabView::initWithSelection([&](unsigned long type) { taps.push_back(type); });
    tabs->layoutSubviews();
    EXPECT_EQ(tabs->frame().size.width, 320);
    EXPECT_EQ(tabs->tabButtonForType(1)->frame().x(), 160);
    EXPECT_EQ(tabs->tabButtonForType(2)->frame().x(), 320) << "beyond the bar's right edge";
    tabs->setSelectedTabType(1);
    EXPECT_TRUE(tabs->tabButtonForType(1)->isSelected());
    EXPECT_FALSE(tabs->tabButtonForType(1)->isUserInteractionEnabled());
    EXPECT_TRUE(taps.empty()) << "selecting does not call back";
    tabs->tabButtonForType(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, std::vector<unsigned long>{0});
    auto button = tabs->tabButtonForType(1);
    for (std::int64_t hidden : {0, -3}) {
        tabs->setBadgeNumber(hidden, 1);
        EXPECT_TRUE(button->badgeButton()->isHidden());
    }
    tabs->setBadgeNumber(7, 1);
    EXPECT_FALSE(button->badgeButton()->isHidden());
    EXPECT_EQ(button->badgeButton()->titleForState(ui::ControlStateNormal), "7");
}

}  // namespace
