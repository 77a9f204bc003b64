#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVFollowButton.h"
#include "app/profile/LRVLikePhotoLabelView.h"
#include "app/profile/LRVPostViewCell.h"
#include "app/profile/LRVPostViewCellDelegate.h"
#include "app/profile/LRVProfileInfoCell.h"
#include "app/profile/LRVProfileTabButton.h"
#include "app/profile/LRVProfileTabView.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/LRVLikeButton.h"
#include "app/social/LRVProfileBlankCell.h"
#include "app/uikit/UikitTestSupport.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using namespace profiletest;

// Signs in as member 7, which makes user 7 the own profile and user 42 someone else's.
class ProfileCellsTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        accounttest::becomeMember(7);
    }
};

TEST_F(ProfileCellsTest, LikePhotoLabelViewCentresOrClips) {
    // The icon and its gap take 24 points and the label 30, so 54 in all. In a width of 100 the
    // pair starts at (100 - 54) / 2 = 23 and the label at 47. In 40 it does not fit, so the icon
    // moves to the left edge and the label is cut from 30 to 24.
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

TEST_F(ProfileCellsTest, InfoCellShowsCountsAndTheRelationOfItsUser) {
    auto cell = std::make_shared<LRVProfileInfoCell>(ui::TableViewCellStyle::Default, "info",
                                                     ProfilePortAdapters::make());
    cell->awakeFromNib();
    Json json = userJSON(42, "Ann");
    // Set to zero because a count of zero must make its button untappable: there is no list to
    // open. The photo count of 12 stays and keeps its button active.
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

    // The row keeps no count of its own: it shows the relation its user took.
    ASSERT_TRUE((
        MemberRelation{.identifier = 42, .follow = true, .block = std::nullopt, .followersCount = 5}
            .applyTo(*user)));
    // This is the same object as before, changed in place. The cell must read it again, so it may
    // not skip a user it already shows.
    cell->setUser(user);
    EXPECT_EQ(cell->followerLabel()->text(), "5");
    EXPECT_TRUE(cell->userFollowButton()->on());

    // The own profile hides the follow button and shows the liked count.
    auto own = User::initWithDictionary(userJSON(7, "Me"));
    cell->setUser(own);
    EXPECT_TRUE(cell->userFollowButton()->isHidden());
    EXPECT_FALSE(cell->likePhotoCountView()->isHidden());
    // A cell without a user must clear itself: no tappable counts and no banner.
    cell->setUser(nullptr);
    EXPECT_FALSE(cell->photoButton()->isUserInteractionEnabled());
    EXPECT_TRUE(cell->bannerButton()->isHidden());
}

// Keeps every call in order, so a test can check repeated calls as well as their values.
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
    // Without a text the height is a fixed 453 at width 300, which gives the base that the post
    // with a text is measured against.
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
    // "id" followed by a number is a mention, and the delegate gets 123. A link that decodes to a
    // number sign, plain or full-width, is a hashtag and keeps its sign. These return false
    // because the cell handled them. The last link only ends in "id", so it counts as a web link
    // and is left to the label.
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "id123"));
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "%EF%BC%83fullwidth"));
    EXPECT_FALSE(cell->linkLabelShouldFollowLink(label, "%23sea"));
    EXPECT_TRUE(cell->linkLabelShouldFollowLink(label, "https://example.org/id"));
    EXPECT_EQ(delegate->mentions, std::vector<std::int64_t>{123});
    // The literal is split because a hex escape takes in every hex digit that follows, and the "f"
    // of "fullwidth" is one.
    EXPECT_EQ(delegate->hashtags, (std::vector<std::string>{"\xEF\xBC\x83"
                                                            "fullwidth",
                                                            "#sea"}));

    int notices = 0;
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, LRVLogUserStatusViewDidLikeNotification, nullptr,
        [&](const foundation::Notification&) { ++notices; });
    auto& like = *cell->likeButton();
    cell->likeButtonDidSelectOn(like, true);
    EXPECT_EQ(post->likeCount(), 1);
    EXPECT_TRUE(post->liked());
    // An answer that repeats the state leaves the count.
    cell->likeButtonDidSelectOn(like, true);
    EXPECT_EQ(post->likeCount(), 1);
    cell->likeButtonDidSelectOn(like, false);
    EXPECT_EQ(post->likeCount(), 0);
    EXPECT_EQ(notices, 1);
    // Three calls reach the delegate three times, the repeated like included, but post a single
    // notice and move the count only when the state really changes: 0, 1, 1, 0.
    EXPECT_EQ(delegate->likes, (std::vector<bool>{true, true, false}));
    // The center is shared and outlives the test, while the observer writes to a local counter, so
    // it has to be removed before the test returns.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// The like button's title starts after the heart its picture draws: the button widens to
// hold the whole title beside it, liked or not.
TEST_F(ProfileCellsTest, PostCellShowsTheLikeTitleWhole) {
    auto cell = std::make_shared<LRVPostViewCell>(ui::TableViewCellStyle::Default, "post");
    cell->awakeFromNib();
    auto post = Post::initWithDictionary(postJSON(7));
    // The same cell and post are used for both states, so the button must be measured again on
    // each setPost and not keep the width of the first title.
    for (bool liked : {false, true}) {
        post->setLiked(liked);
        cell->setPost(post);
        auto like = cell->likeButton();
        like->layoutIfNeeded();
        const auto title = like->titleLabel();
        // The label's own wish, taken without a size limit, is what the laid-out title must reach.
        // Half a point is allowed for rounding.
        const double needs = title->sizeThatFits({0, 0}).width;
        EXPECT_GE(title->frame().width() + 0.5, needs) << "liked " << liked;
        EXPECT_LE(title->frame().maxX(), like->bounds().width()) << "liked " << liked;
        EXPECT_LE(like->frame().maxX() + 4, cell->commentButton()->frame().x() + 0.5)
            << "the comment button moves aside";
    }
}

TEST_F(ProfileCellsTest, BlankCellShowsTheEmptyTabText) {
    auto cell = std::make_shared<LRVProfileBlankCell>(ui::TableViewCellStyle::Default, "BlankCell");
    cell->awakeFromNib();
    EXPECT_EQ(cell->blankLabel()->text(),
              foundation::localizedString("REWARD_LIMITED_TAB_BLANK_TITLE"));
    // If the text were missing and the lookup gave back its key, the comparison above would still
    // pass. This line rules that out.
    EXPECT_NE(cell->blankLabel()->text(), "REWARD_LIMITED_TAB_BLANK_TITLE") << "a real text";
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
}

// Keeps the two outcomes of a tap apart: a request to sign up, with the button that asked and the
// state it wanted, and a like that was really changed.
struct LikeDelegate : LRVPostViewCellDelegate {
    std::vector<bool> loginAsked;
    std::vector<bool> changed;
    std::shared_ptr<LRVLikeButton> loginButton;
    void postViewCell(LRVPostViewCell&, const std::shared_ptr<LRVLikeButton>& button,
                      bool changeLike) override {
        loginButton = button;
        loginAsked.push_back(changeLike);
    }
    void postViewCellDidChangeLike(LRVPostViewCell&, bool like) override {
        changed.push_back(like);
    }
};

// A post cell in a window, tapped as a person would, against the stand-in service.
class PostCellLikeTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVPostViewCell> cell =
        std::make_shared<LRVPostViewCell>(ui::TableViewCellStyle::Default, "post");
    std::shared_ptr<LikeDelegate> delegate = std::make_shared<LikeDelegate>();
    std::shared_ptr<Post> post = Post::initWithDictionary(postJSON(6));

    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        // A like may be followed by this request. It is answered here and left out of
        // likeRequests, so it cannot disturb the counts.
        service.route("POST", "/service/incentive/add/v1",
                      testsupport::CannedResponse::json({{"status", 1}}));
        cell->awakeFromNib();
        cell->setDelegate(delegate);
        root->view()->addSubview(cell);
    }
    // Likes are added by POST and taken back by DELETE.
    void answerLike(int result, int status = 200) {
        // Both methods get the same answer, where result is the state after the call: 1 liked, 0
        // not. The count of 4 is deliberately unlike what the tests expect, 1 and then 0, which
        // shows that the post moves its own count by one and does not take this number.
        const auto answer = testsupport::CannedResponse::json(
            {{"status", 1}, {"likes", {{"result", result}, {"count", 4}}}}, status);
        service.route("POST", "/service/likes/add/v1", answer);
        service.route("DELETE", "/service/likes/delete/v1", answer);
    }
    // Counts likes and unlikes together, adding each comparison as 0 or 1, so the total grows by
    // one for each tap that reaches the service.
    std::size_t likeRequests() {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == "/service/likes/add/v1" ||
                 request.path == "/service/likes/delete/v1";
        return n;
    }
    // Taps the like button and waits for the answer.
    void tapLike() {
        // The button takes no touches while its request is open, so its becoming tappable again
        // marks the end of the request, whether that succeeded or failed.
        auto like = cell->likeButton();
        ASSERT_TRUE(tapOn("Like"));
        ASSERT_TRUE(runUntil([&] { return like->isUserInteractionEnabled(); }));
    }
};

TEST_F(PostCellLikeTest, AMembersLikeAndUnlikeMoveThePostAndAFailureRevertsIt) {
    // This fixture signs nobody in, so each test picks its kind of user before setting the post.
    accounttest::becomeMember(7);
    cell->setPost(post);
    auto like = cell->likeButton();
    ASSERT_TRUE(like);
    EXPECT_EQ(like->post(), post);
    EXPECT_FALSE(like->on());

    answerLike(1);
    tapLike();
    EXPECT_EQ(likeRequests(), 1u);
    EXPECT_TRUE(like->on());
    EXPECT_TRUE(post->liked());
    EXPECT_EQ(post->likeCount(), 1);

    answerLike(0);
    tapLike();
    EXPECT_EQ(likeRequests(), 2u);
    EXPECT_FALSE(like->on());
    EXPECT_FALSE(post->liked());
    EXPECT_EQ(post->likeCount(), 0);
    EXPECT_EQ(delegate->changed, (std::vector<bool>{true, false}));

    // A failure shows the old state again and leaves the post as it was.
    answerLike(1, 500);
    tapLike();
    EXPECT_EQ(likeRequests(), 3u);
    EXPECT_FALSE(like->on());
    EXPECT_FALSE(post->liked());
    EXPECT_EQ(post->likeCount(), 0);
    EXPECT_EQ(delegate->changed.size(), 2u);
    EXPECT_TRUE(delegate->loginAsked.empty());
}

TEST_F(PostCellLikeTest, ADeviceOnlyTapAsksForSignUpAndSendsNothing) {
    accounttest::storeDeviceOnly();
    // The user must be no member before the tap, because the button decides between sending and
    // asking at that moment.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevel(0); });
    cell->setPost(post);
    ASSERT_TRUE(tapOn("Like"));
    // True is the state the tap wanted, handed over with the button so that the like can be made
    // after a sign-up. Until then the button and the post stay as they were.
    EXPECT_EQ(delegate->loginAsked, std::vector<bool>{true});
    EXPECT_EQ(delegate->loginButton, cell->likeButton());
    EXPECT_FALSE(cell->likeButton()->on());
    EXPECT_FALSE(post->liked());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ProfileCellsTest, TabViewSelectsAndBadges) {
    std::vector<unsigned long> taps;
    auto tabs =
        LRVProfileTabView::initWithSelection([&](unsigned long type) { taps.push_back(type); });
    tabs->layoutSubviews();
    EXPECT_EQ(tabs->frame().size.width, 320);
    // Each tab is 160 wide, so its x is the type times 160: type 1 starts at 160 and type 2 at
    // 320, where the bar ends.
    EXPECT_EQ(tabs->tabButtonForType(1)->frame().x(), 160);
    EXPECT_EQ(tabs->tabButtonForType(2)->frame().x(), 320) << "beyond the bar's right edge";
    tabs->setSelectedTabType(1);
    EXPECT_TRUE(tabs->tabButtonForType(1)->isSelected());
    // The selected tab takes no touches, so it cannot be chosen twice. The tap below therefore
    // goes to tab 0, and only a tap runs the callback.
    EXPECT_FALSE(tabs->tabButtonForType(1)->isUserInteractionEnabled());
    EXPECT_TRUE(taps.empty()) << "selecting does not call back";
    tabs->tabButtonForType(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, std::vector<unsigned long>{0});
    auto button = tabs->tabButtonForType(1);
    // A badge shows only for numbers above zero. Zero and negative counts hide it, and a later
    // positive number must bring it back.
    for (std::int64_t hidden : {0, -3}) {
        tabs->setBadgeNumber(hidden, 1);
        EXPECT_TRUE(button->badgeButton()->isHidden());
    }
    tabs->setBadgeNumber(7, 1);
    EXPECT_FALSE(button->badgeButton()->isHidden());
    EXPECT_EQ(button->badgeButton()->titleForState(ui::ControlStateNormal), "7");
}

}  // namespace
