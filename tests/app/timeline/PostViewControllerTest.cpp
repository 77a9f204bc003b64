#include "app/timeline/PostViewController.h"
#include "app/uikit/Rovinel.h"

#include <gtest/gtest.h>

#include "app/service/Comment.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/Post.h"
#include "app/shell/LRVStoryboards.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/LRVShareMentionUsersDataSource.h"
#include "app/social/ReplyTextView.h"
#include "app/social/ReplyTextViewInternal.h"
#include "app/timeline/PostCommentBar.h"
#include "app/timeline/PostCommentCell.h"
#include "app/timeline/PostPictures.h"
#include "app/timeline/PostViewButton.h"
#include "app/timeline/TimelinePorts.h"
#include "app/timeline/TimelineViewCell.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// Holds the screen under test and the navigation stack around it. open() replaces both members, so
// a test can open several screens one after another, as the loops over cases do.
class PostViewControllerTest : public uikittest::WindowFixture {
  protected:
    // Routes can be added at any time before the request they answer. A test may route the same
    // path again to change the answer, as the failed send does with the success routed in SetUp.
    testsupport::StandInService service;
    std::shared_ptr<PostViewController> screen;
    std::shared_ptr<ui::NavigationController> navigation;

    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        LRVStoryboards::registerScenes();
    }
    // The screen and its navigation controller are released before the base fixture is torn down,
    // so they do not outlive what it set up. A progress overlay still showing is dismissed too, so
    // it cannot carry over into the next test.
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        screen.reset();
        navigation.reset();
        WindowFixture::TearDown();
    }
    // Builds a page in the service's order, newest first, with identifiers counting down from
    // `newest`. comments(3, 120) gives 120, 119 and 118, written by users 300, 301 and 302. Since
    // the screen turns the page round, its row 0 is then 118 by user 302. The minute is "3"
    // followed by the index, so a count above 10 would produce a malformed date.
    static Json comments(int count, std::int64_t newest) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"identifier", newest - i},
                            {"comment", "comment " + std::to_string(newest - i)},
                            {"likeCount", i == 0 ? 2 : 0},
                            {"created", "2025-12-30 18:3" + std::to_string(i) + ":00"},
                            {"user", {{"identifier", 300 + i}, {"displayName", "Commenter"}}}});
        return list;
    }
    // `last` is the end of the request path: 0 asks for the first page, and a later page is asked
    // for with the oldest identifier already held. The path carries the token of member 42, so it
    // matches after open() with `member` true; a device-only user asks on another path.
    void answerComments(std::int64_t last, const Json& list) {
        service.route("GET", "/service/comments/get/v2/token-42/500/" + std::to_string(last),
                      CannedResponse::json({{"status", "1"}, {"comments", list}}));
    }
    // A post with its photo and the comments `list`, opened at the newest comment as from a
    // comment button, its comments loaded.
    void openAtTheNewestComment(const Json& list) {
        // Routed before open(), which already loads the comments once as the screen appears.
        answerComments(0, list);
        auto shown = post();
        shown->setPhotos(Post::Photos{std::nullopt, service.url("/img/1")});
        open(shown);
        // The first load ran inside open(), before this flag was set. The comments are therefore
        // loaded a second time, now with the flag on, so that the list ends up at its newest row.
        screen->setIsScrollToBottom(true);
        screen->loadFirstComments();
        ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    }
    // Compares the path exactly and counts from the start of the test. The method is not looked
    // at, and a test that sends more than once has to compare with a count taken earlier.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    // Opens the screen either with a post already at hand or, with a null post, by the identifier
    // alone. With `member` false nobody is signed in as member 42 and the account stays a
    // device-only one.
    void open(std::shared_ptr<Post> post, std::optional<std::int64_t> identifier = std::nullopt,
              bool member = true) {
        if (member)
            accounttest::becomeMember(42);
        auto storyboard = ui::Storyboard::storyboardWithName(LRVStoryboards::kMainStoryboard);
        screen = std::dynamic_pointer_cast<PostViewController>(
            storyboard->instantiateViewControllerWithIdentifier(
                PostViewController::kStoryboardIdentifier));
        ASSERT_TRUE(screen);
        // Both are set before the push, so they are in place when the screen appears and starts
        // loading. open() asks for no comments itself, it waits for the screen to do so.
        screen->setPost(std::move(post));
        screen->setIdentifier(identifier);
        // A plain controller lies underneath as the root. The stack therefore holds two
        // controllers while the post is open, and a size of 1 tells the tests that the screen has
        // closed.
        navigation =
            std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(screen, false);
        advance(0.5);
        // The second half of the condition lets a screen without a post through. A caller that
        // passes a null post must wait for isCommentLoad() itself before it looks at the comments.
        ASSERT_TRUE(runUntil([&] { return screen->isCommentLoad() || !screen->post(); }));
        ui::View::layoutPendingViews();
    }
    // Valid once open() has succeeded, since it goes through `screen`.
    ui::TableView& table() { return *screen->tableView(); }
    // Makes a new object on each call, so a like or a changed count in one opening does not reach
    // the next. The author is user 77, not the member 42, so a test about the member's own post
    // must change that. The count of 12 is independent of how many comments a test serves.
    std::shared_ptr<Post> post() {
        return Post::initWithDictionary({{"identifier", 500},
                                         {"text", "A walk in the park #spring"},
                                         {"user", {{"identifier", 77}, {"displayName", "Mika"}}},
                                         {"viewCount", 321},
                                         {"created", "2025-12-31 23:10:00"},
                                         {"commentsCount", 12}});
    }
};

// Covers the order of the list and the paging. The ten comments come as 120 down to 111 and are
// held as 111 up to 120, so an older page goes in at the front. Ten comments leave the list open
// for more, while the next page of three ends it and folds the load-more row in section 1 from 28
// points to nothing.
TEST_F(PostViewControllerTest, CommentsShowOldestFirstAndOlderPagesKeepThePlace) {
    answerComments(0, comments(10, 120));
    auto shown = post();
    open(shown);
    // The test keeps its own pointer to the post and reads the comments through it, which shows
    // that the screen fills the object it was given and not a copy.
    ASSERT_TRUE(shown->comments());
    ASSERT_EQ(shown->comments()->size(), 10u) << "the opener's post holds the list";
    EXPECT_EQ(shown->comments()->front()->identifier(), 111);
    EXPECT_EQ(shown->comments()->back()->identifier(), 120);
    EXPECT_FALSE(screen->isLoadLimited());
    EXPECT_EQ(table().rectForRowAtIndexPath({1, 0}).height(), 28);
    EXPECT_EQ(
        table().rectForRowAtIndexPath({0, 0}).height(),
        table().cellForRowAtIndexPath({0, 0}) ? table().rectForRowAtIndexPath({0, 0}).height() : 0);

    // 111 is the oldest comment held after the first page, so the next request must name it. The
    // answer continues with 110, 109 and 108.
    answerComments(111, comments(3, 110));
    const double before = table().contentOffset().y;
    // Two quick taps on the load-more row send one request.
    screen->tableViewDidSelectRowAtIndexPath(table(), {1, 0});
    // This tap comes with no wait after the first, while that request is still under way. The
    // count of 1 below shows that the second tap was ignored.
    screen->tableViewDidSelectRowAtIndexPath(table(), {1, 0});
    ASSERT_TRUE(runUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(requestsTo("/service/comments/get/v2/token-42/500/111"), 1u);
    ASSERT_EQ(shown->comments()->size(), 13u);
    EXPECT_EQ(shown->comments()->front()->identifier(), 108);
    EXPECT_TRUE(screen->isLoadLimited());
    EXPECT_EQ(table().rectForRowAtIndexPath({1, 0}).height(), 0);
    // The three older comments take rows 0 to 2 of section 2. Their heights are added to the
    // offset, less 30, so the reader keeps looking at the same comments. From an offset of 0 and
    // three rows of 70 points, for example, the list should stand at 0 + 210 - 30 = 180. The max
    // keeps the expected offset from falling below the top.
    double added = 0;
    for (long row = 0; row < 3; ++row)
        added += table().rectForRowAtIndexPath({2, row}).height();
    EXPECT_NEAR(table().contentOffset().y, std::max(0.0, before + added - 30), 1.0);
}

// The screen gets no post, just an identifier, and must fetch the post before it can ask for the
// comments. Both routes are in place before the opening because one request follows the other
// without the test stepping in.
TEST_F(PostViewControllerTest, OpenedByIdentifierLoadsThePostThenItsComments) {
    service.route(
        "GET", "/service/timelines/feed/v2/token-42/500",
        CannedResponse::json(
            {{"status", 1},
             {"posts", Json::array({post()->identifier() ? Json{{"identifier", 500}, {"text", "x"}}
                                                         : Json()})}}));
    answerComments(0, comments(3, 5));
    open(nullptr, 500);
    // Needed besides the wait in open(), which is already satisfied while there is no post.
    ASSERT_TRUE(runUntil([&] { return screen->isCommentLoad(); }));
    ASSERT_TRUE(screen->post());
    EXPECT_EQ(screen->post()->identifier(), 500);
    EXPECT_TRUE(screen->isLoadLimited());
    EXPECT_EQ(table().numberOfRowsInSection(2), 3);

    // A failure closes the screen and the message follows half a second later.
    service.route("GET", "/service/timelines/feed/v2/token-42/501",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.010"}}}}));
    // The post is cleared and an identifier with a failing answer is set, which puts the open
    // screen back in the state of one opened by identifier. The failure then shows as the stack
    // shrinking to its root.
    screen->setPost(nullptr);
    screen->setIdentifier(501);
    screen->loadPost();
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 1; }));
}

// The row height and the drawn text must come from the same converted string. The raw comment
// holds a backslash followed by an n, and a numeric character reference for the apostrophe. If the
// height were measured on the raw text, the row would not fit the two lines that are shown.
TEST_F(PostViewControllerTest, CommentHeightsShareTheDisplayText) {
    auto comment = Comment::initWithDictionary({{"identifier", 1},
                                                {"comment", "line one\\nline &#39;two&#39;"},
                                                {"mentionUsers", nullptr}});
    // This cell is used for measuring alone; heightForComment() lays out its label and returns
    // that label's height plus 53. A second cell below displays the same comment.
    PostCommentCell cell(ui::TableViewCellStyle::Default, "CommentCell",
                         TimelinePortAdapters::make().pictures);
    const double height = cell.heightForComment(*comment);
    EXPECT_EQ(height, cell.commentLabel()->frame().height() + 53);
    EXPECT_GT(cell.commentLabel()->frame().height(), 20) << "two lines";
    auto shown = std::make_shared<PostCommentCell>(ui::TableViewCellStyle::Default, "CommentCell",
                                                   TimelinePortAdapters::make().pictures);
    // The cell is made in code and not from a storyboard, so the call that would follow loading is
    // made by hand before a comment is set.
    shown->awakeFromNib();
    shown->setComment(comment, {2, 0});
    EXPECT_EQ(shown->commentLabel()->attributedText()->string(), "line one\nline 'two'");
    // The dictionary has no like count, and the label is hidden rather than showing a zero.
    EXPECT_TRUE(shown->likeCountLabel()->isHidden());
    EXPECT_EQ(shown->likeView()->frame().y(), shown->commentLabel()->frame().maxY());
    // A commenter without an icon shows the default one, not an empty space.
    EXPECT_EQ(shown->iconImageButton()->backgroundImageForState(ui::ControlStateNormal),
              ImageMask::defaultUserIcon("sns_usericon_mask.png"));
}

// The date after the commenter's name stays whole inside the row: a short name keeps its
// width, a long one is cut to leave the date its room.
TEST_F(PostViewControllerTest, TheCommentDateStaysWholeAfterALongName) {
    auto cell = std::make_shared<PostCommentCell>(ui::TableViewCellStyle::Default, "CommentCell",
                                                  TimelinePortAdapters::make().pictures);
    cell->awakeFromNib();
    // The first name fits in full, the other two are too long for the room beside the date. One
    // cell is reused for the three names, so a width left over from the name before would show up
    // as well.
    for (const char* name : {"Ann", "Facebook member 361504", "A very long member name indeed"}) {
        SCOPED_TRACE(name);
        cell->setComment(
            Comment::initWithDictionary({{"identifier", 1},
                                         {"comment", "Nice"},
                                         {"created", "2026-12-15 06:12:00"},
                                         {"user", {{"identifier", 9}, {"displayName", name}}}}),
            {0, 0});
        const auto nameLabel = cell->userNameLabel();
        const auto date = cell->dateLabel();
        EXPECT_EQ(date->text().value_or("").size(), 16u);  // "yyyy/MM/dd HH:mm"
        EXPECT_EQ(date->frame().width(), date->sizeThatFits({}).width) << "the date is whole";
        EXPECT_LE(date->frame().maxX(), 55 + PostCommentCell::kTextWidth);
        EXPECT_DOUBLE_EQ(date->frame().x(), nameLabel->frame().maxX() + 10);
        // sizeThatFits with an empty size gives the width the text wants without a limit. The
        // label is narrower than that for the two long names and not for "Ann", while the date
        // keeps its natural width in each case and starts 10 points after the name.
        const double needs = nameLabel->sizeThatFits({}).width;
        EXPECT_EQ(nameLabel->frame().width() < needs, std::string(name) != "Ann");
    }
}

TEST_F(PostViewControllerTest, TheCommentLikeHeartStandsBeforeItsWord) {
    auto cell = std::make_shared<PostCommentCell>(ui::TableViewCellStyle::Default, "CommentCell",
                                                  TimelinePortAdapters::make().pictures);
    cell->awakeFromNib();
    cell->setComment(Comment::initWithDictionary({{"identifier", 1}, {"comment", "Nice"}}), {0, 0});
    auto like = cell->likeButton();
    // The frames of the image and the title are placed by the button's layout, so they are read
    // after it has run.
    like->layoutIfNeeded();
    const ui::Rect heart = like->imageView()->frame();
    const ui::Rect word = like->titleLabel()->frame();
    const auto picture = like->currentImage();
    ASSERT_FALSE(picture.empty());
    // The heart keeps the size of its picture, neither stretched nor squeezed, and the word starts
    // 5 points after it.
    EXPECT_EQ(heart.size, (ui::Size{picture.pointWidth(), picture.pointHeight()}));
    EXPECT_GE(heart.x(), 0);
    EXPECT_DOUBLE_EQ(word.x(), heart.maxX() + 5);
    EXPECT_LE(word.maxX(), like->bounds().width());
    EXPECT_EQ(word.width(), like->titleLabel()->sizeThatFits(ui::Size{0, 0}).width)
        << "the whole word shows";
}

// Deletes a comment while the list shifts beneath the open menu. The comment chosen must go,
// whichever row it has moved to, and a count that is already 0 must stay there.
TEST_F(PostViewControllerTest, CommentDeleteRemovesItsRowAndLowersTheCount) {
    Json list = comments(3, 120);
    // The entry in the middle, 119, stays in the middle when the list is turned round, so index 1
    // here is also row 1 on the screen. It must belong to the member for the delete entry to be
    // offered by the menu.
    list[1]["user"]["identifier"] = 42;  // the member's own comment
    answerComments(0, list);
    auto shown = post();
    // Set below the real number of comments on purpose: a plain decrement would give -1.
    shown->setCommentsCount(0);
    open(shown);
    ASSERT_EQ(shown->comments()->size(), 3u);
    auto own = (*shown->comments())[1];
    service.route("DELETE", "/service/comments/delete/v1", CannedResponse::json({{"status", 1}}));
    screen->showCommentMenu(1);
    advance(1);
    // A row that moved while the menu was open does not change what is deleted.
    shown->comments()->insert(shown->comments()->begin(),
                              Comment::initWithDictionary({{"identifier", 1}}));
    table().reloadData();
    // Deleting takes two taps, the menu entry and then its confirmation. The pauses let the one
    // panel give way to the other before the next tap looks for its label.
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_6")));
    advance(1);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK")));
    advance(1);
    // Four comments after the insertion, three after the deletion. The next line checks by pointer
    // that the one missing is the member's own.
    ASSERT_TRUE(runUntil([&] { return shown->comments()->size() == 3; }));
    EXPECT_EQ(std::count(shown->comments()->begin(), shown->comments()->end(), own), 0);
    EXPECT_EQ(shown->commentsCount(), 0) << "never below 0";
    EXPECT_EQ(service.lastRequest()->queryValue("commentIdentifier"), "119");
    advance(1);
    EXPECT_EQ(table().numberOfRowsInSection(2), 3);
}

TEST_F(PostViewControllerTest, TheCommentButtonShowsTheCountAfterADeletion) {
    Json list = comments(2, 120);
    // The newest comment, 120, is the first in the answer and the last on the screen, hence row 1
    // of two in the menu call below.
    list[0]["user"]["identifier"] = 42;  // the member's own comment
    answerComments(0, list);
    auto shown = post();
    shown->setCommentsCount(2);
    open(shown);
    service.route("DELETE", "/service/comments/delete/v1", CannedResponse::json({{"status", 1}}));
    // Looks the cell up again on each call, because a reload may put another cell in that row. An
    // empty string means the row is not on screen, and the prefix checks then fail with that empty
    // text in the message.
    auto commentButton = [&] {
        auto cell =
            std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({0, 0}));
        return cell ? cell->commentButton()->currentTitle().value_or("") : std::string();
    };
    // rfind with position 0 tests for a prefix. The blank after the digit matters, since without
    // it a title starting with "21" would not match but "2" alone could pass for other counts.
    ASSERT_EQ(commentButton().rfind("2 ", 0), 0u) << commentButton();
    screen->showCommentMenu(1);
    advance(1);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_6")));
    advance(1);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK")));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return shown->comments()->size() == 1; }));
    advance(1);
    ui::View::layoutPendingViews();
    EXPECT_EQ(commentButton().rfind("1 ", 0), 0u) << commentButton();
}

TEST_F(PostViewControllerTest, DeletingTheOwnPostClosesTheScreenAndTellsTheOpener) {
    answerComments(0, comments(1, 120));
    auto shown = post();
    // Makes the member, 42, the author of the post, so that the menu has the delete entry.
    shown->user()->setIdentifier(42);
    std::shared_ptr<Post> deleted;
    open(shown);
    // Must be in place before the deletion is confirmed. The opener gets back the same object it
    // passed in, which lets it find the post in its own list by pointer.
    screen->setDeleteCompleteHandler([&](const std::shared_ptr<Post>& post) { deleted = post; });
    service.route("DELETE", "/service/timelines/post/v1", CannedResponse::json({{"status", 1}}));
    screen->pressMenuButton(nullptr);
    advance(1);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_4")));
    advance(1);
    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_POST_ACTIONSHEET_DELETE_OK")));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return deleted != nullptr; }));
    EXPECT_EQ(deleted, shown);
    advance(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(service.lastRequest()->queryValue("postIdentifier"), "500");
}

TEST_F(PostViewControllerTest, ADeviceOnlyUsersLikeOpensTheSignUpAndSendsNothing) {
    // A device-only user's request goes to another path, without a token, so answerComments()
    // would not match it.
    service.route("GET", "/service/comments/get/v2r/500/0",
                  CannedResponse::json({{"status", "1"}, {"comments", comments(1, 120)}}));
    auto shown = post();
    open(shown, std::nullopt, false);
    ASSERT_TRUE(LRVAccountManager::currentAccount().isROMUser());
    auto cell = std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    screen->pressLikeButton(cell->likeButton());
    advance(1);
    EXPECT_TRUE(LRVRegistrationNavigationController::shownNavigationController());
    EXPECT_FALSE(shown->liked());
    // Closing it without an account leaves the like undone.
    LRVRegistrationNavigationController::dismiss();
    advance(1);
    EXPECT_FALSE(shown->liked());
    // Checked after the sign-up has been closed, so it covers both the tap itself and anything
    // that might be sent on the way back.
    EXPECT_EQ(requestsTo("/service/likes/add/v1"), 0u);
}

// The events count when the screen was opened from the news and not otherwise. From the news the
// like brings the count to 2 and the close brings it to 3; from elsewhere it stays at 0
// throughout.
TEST_F(PostViewControllerTest, OpenedFromTheNewsTheLikeAndTheCloseCountForTheRatingPrompt) {
    auto significant = [] {
        return foundation::UserDefaults::standard().integerForKey("kRovinelSignificantEventCount");
    };
    for (const bool fromNews : {false, true}) {
        SCOPED_TRACE(fromNews ? "from the news" : "from elsewhere");
        // Starts each pass from zero, so the second does not carry on from the first. The post is
        // made anew as well and is therefore not yet liked.
        Rovinel::cleanSignificantEventCount();
        answerComments(0, comments(1, 120));
        service.route("POST", "/service/likes/add/v1",
                      CannedResponse::json({{"status", 1}, {"count", 1}, {"isLiked", true}}));
        open(post());
        screen->setIsFromNotificationView(fromNews);
        auto cell =
            std::dynamic_pointer_cast<TimelineViewCell>(table().cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        screen->pressLikeButton(cell->likeButton());
        advance(1);
        // The member's tap and the like itself each count.
        const long afterLike = fromNews ? 2 : 0;
        EXPECT_TRUE(runUntil([&] { return significant() == afterLike; }));
        screen->tapCloseBtn(nullptr);
        advance(1);
        EXPECT_TRUE(runUntil([&] { return significant() == afterLike + (fromNews ? 1 : 0); }));
    }
}

// A drag from the left edge leaves the post as its back arrow does, over the photo as over
// the comments.
TEST_F(PostViewControllerTest, ADragFromTheLeftEdgeLeavesThePost) {
    // The first height lies over the photo, the second over the comments. The drag closes the
    // screen, so each height needs an opening of its own.
    for (const double y : {200.0, 450.0}) {
        SCOPED_TRACE(y);
        answerComments(0, comments(3, 120));
        open(post());
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        window->drag({4, y}, {260, y}, 8, 0.02);
        advance(1);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
    }
}

TEST_F(PostViewControllerTest, MatchesItsReference) {
    // The pictures must be served before the screen asks for them, which happens as soon as it
    // opens.
    posttest::servePhotos(service);
    Json list = comments(4, 120);
    // The comment carries its mention in the wire form, a marker with the user's identifier, and
    // the user list beside it supplies the name to show for 300. As the newest comment it lies at
    // the foot of the list, where the screen is scrolled to.
    list[0]["comment"] = "Lovely colours <-{{->id300<-}}-> #spring";
    list[0]["mentionUsers"] = Json::array({{{"identifier", 300}, {"displayName", "Ann"}}});
    list[0]["myLike"] = 1;
    for (auto& entry : list)
        entry["user"]["iconFile"] = service.url("/img/3");
    // An ASSERT inside a helper leaves the helper and not the test. This wrapper stops the test as
    // well, so it does not go on with a screen that failed to open.
    ASSERT_NO_FATAL_FAILURE(openAtTheNewestComment(list));
    advance(2);
    ui::View::layoutPendingViews();
    // Every picture on screen has arrived: the photo and the commenters' icons (the default
    // icon stands in until then).
    const auto defaultIcon = ImageMask::defaultUserIcon("sns_usericon_mask.png");
    // The reference holds the real pictures, so the capture must not be taken while a photo is
    // empty or a commenter still has the default icon. The visible rows are examined afresh on
    // each turn, and rows of other kinds are passed over.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& cell : table().visibleCells()) {
            if (auto post = std::dynamic_pointer_cast<TimelineViewCell>(cell);
                post && post->photoImageView()->image().empty())
                return false;
            if (auto comment = std::dynamic_pointer_cast<PostCommentCell>(cell);
                comment && comment->iconImageButton()->backgroundImageForState(
                               ui::ControlStateNormal) == defaultIcon)
                return false;
        }
        return true;
    }));
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "timeline/single_post.png"));
}

// The comment bar.

class PostViewControllerCommentBarTest : public PostViewControllerTest {
  protected:
    // The mention route answers with Anna whatever was searched, so the tests decide when a search
    // is made and not what it finds. The new comment gets 121, one above the newest in the list.
    // Both POST routes stand ready so that sending goes through unless a test routes a failure.
    void SetUp() override {
        PostViewControllerTest::SetUp();
        answerComments(0, comments(3, 120));
        service.route(
            "GET", "/service/mentions/*",
            CannedResponse::json({{"status", 1},
                                  {"mentionUserDtoList", Json::array({{{"identifier", 301},
                                                                       {"displayName", "Anna"},
                                                                       {"lirvaneId", "anna"}}})}}));
        service.route("POST", "/service/comments/add/v2",
                      CannedResponse::json({{"status", 1}, {"commentIdentifier", 121}}));
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    }
    ReplyTextView& input() { return *screen->replyTextView(); }
    // The post's photo has arrived in its row.
    bool photoShown() {
        // Also true when no row of the post is visible, so it says that no photo is pending and
        // not that one is on screen.
        for (const auto& cell : table().visibleCells())
            if (auto post = std::dynamic_pointer_cast<TimelineViewCell>(cell);
                post && post->photoImageView()->image().empty())
                return false;
        return true;
    }
    ui::TableView& suggestions() { return *screen->searchResultTableView(); }
    // Being unhidden is not enough: a list whose top is at or below the foot of the view is out of
    // sight and counts as not shown.
    bool suggestionsShown() {
        return !suggestions().isHidden() &&
               suggestions().frame().y() < screen->view()->frame().height();
    }
    // Focuses the text with a real tap, so it also fails if something lies over the bar. With
    // physical keys no keyboard rises, yet the text view still takes the focus. Typing needs this
    // first.
    void raiseKeyboard() {
        window->tap(centreOf(*input().textView()));
        advance(0.3);
        ASSERT_TRUE(input().textView()->isFirstResponder());
    }
    static bool type(const std::string& text) { return ui::Keyboard::shared().insertText(text); }
    void tapSend() { window->tap(centreOf(*screen->writeButton())); }
    // Returns the latest matching request, or null when there is none. The result lies in static
    // storage that the next call overwrites, so a caller that wants to compare two requests must
    // copy the first.
    const testsupport::RecordedRequest* lastAdd() {
        static testsupport::RecordedRequest found;
        bool any = false;
        for (const auto& request : service.requests())
            if (request.path == "/service/comments/add/v2") {
                found = request;
                any = true;
            }
        return any ? &found : nullptr;
    }
};

// Follows one comment from the first key to the sent form: the button wakes with real text, a
// suggestion replaces the word being written, and the request carries the mention as a marker and
// in a separate JSON.
TEST_F(PostViewControllerCommentBarTest, PickAMentionAndSend) {
    open(post());
    EXPECT_FALSE(screen->writeButton()->isEnabled());
    raiseKeyboard();
    const double full = screen->view()->frame().height();
    EXPECT_NEAR(full, screen->tableView()->frame().height() + 64 + 44, 0.5);
    ASSERT_TRUE(type("   \n"));
    while (!input().text().empty())
        ASSERT_TRUE(ui::Keyboard::shared().deleteBackward());
    EXPECT_FALSE(screen->writeButton()->isEnabled());  // blanks only
    // The braces are there to show how typed ones are kept apart from those of a mention marker;
    // "@an" starts the search that offers Anna.
    ASSERT_TRUE(type("Nice {x} @an"));
    EXPECT_TRUE(screen->writeButton()->isEnabled());
    ASSERT_TRUE(runUntil([&] { return suggestionsShown(); }));
    advance(0.2);
    ui::View::layoutPendingViews();
    auto row = window->viewWithAccessibilityLabel("Anna");
    ASSERT_TRUE(row);
    window->tap(centreOf(*row));
    // The pick replaces the whole "@an", sign included, with the name and a blank, so the writer
    // can go straight on.
    EXPECT_EQ(input().text(), "Nice {x} Anna ");
    advance(0.2);
    EXPECT_FALSE(suggestionsShown());

    tapSend();
    ASSERT_TRUE(runUntil([&] { return lastAdd() != nullptr; }));
    // A blank is put before each typed brace, so "{x}" becomes " {x }" and two typed braces cannot
    // stand together as they do in a marker. The name itself is replaced by the marker for 301,
    // with the blank after it kept.
    EXPECT_EQ(lastAdd()->formValue("comment"), "Nice  {x } <-{{->id301<-}}-> ");
    EXPECT_EQ(lastAdd()->formValue("mentionUserIds"), R"({"mentionUsers":[{"identifier":301}]})");
    EXPECT_EQ(lastAdd()->formValue("postIdentifier"), "500");
    ASSERT_TRUE(runUntil([&] { return input().text().empty(); }));
    // The post started with 12 comments; a successful send adds one to the shared object. The
    // emptied text disables the button again.
    EXPECT_EQ(screen->post()->commentsCount(), 13);
    EXPECT_FALSE(screen->writeButton()->isEnabled());
    EXPECT_TRUE(screen->isScrollToBottom());
}

// A comment of three lines grows the bar over the list; once it is sent the emptied bar is
// one line again and uncovers the list's foot, where the new comment shows.
TEST_F(PostViewControllerCommentBarTest, TheBarGoesBackToOneLineOnceAThreeLineCommentIsSent) {
    open(post());
    raiseKeyboard();
    // Measured while the text is empty, as the height the bar must come back to after the send.
    const double oneLine = input().frame().height();
    ASSERT_EQ(screen->contentsView()->frame().height(), PostCommentBar::kHeight);
    ASSERT_TRUE(type("First line\nsecond line\nthird line"));
    advance(0.5);
    ASSERT_GT(input().frame().height(), oneLine + 20) << "three lines grow the bar";
    ASSERT_GT(screen->contentsView()->frame().height(), PostCommentBar::kHeight + 20);

    tapSend();
    ASSERT_TRUE(runUntil([&] { return lastAdd() != nullptr; }));
    // The bar is emptied when the answer has been handled, which comes after the request was
    // recorded; hence the two waits.
    ASSERT_TRUE(runUntil([&] { return input().text().empty(); }));
    advance(0.5);
    EXPECT_EQ(input().frame().height(), oneLine);
    const ui::Rect bar = screen->contentsView()->frame();
    EXPECT_EQ(bar.height(), PostCommentBar::kHeight);
    EXPECT_NEAR(bar.maxY(), screen->view()->frame().height(), 0.5) << "at the foot of the view";
    EXPECT_GE(bar.y() + 0.5, screen->tableView()->frame().maxY()) << "covering none of the list";
}

TEST_F(PostViewControllerCommentBarTest, TheLimitHoldsForTheWireTextAndTheMentionJSON) {
    open(post());
    raiseKeyboard();
    struct Case {
        std::string text;
        int mentions;  // users mentioned after the text
        bool sent;
    };
    // The limit is 3000 and includes 3000 itself. It applies to what is sent: 2999 braces become
    // 5998 characters. In the last case each mention takes 21 characters of JSON, so 140 of them
    // with 139 commas and the 19 around them make 3098, while the text with its markers comes to
    // about 2943 and would pass.
    const std::vector<Case> cases = {
        {std::string(3000, 'a'), 0, true},
        {std::string(3001, 'a'), 0, false},
        {std::string(2999, '{'), 0, false},  // each brace is written with a blank
        {"hi ", 140, false},                 // a short text, a long mention JSON
    };
    for (const auto& c : cases) {
        const auto before = requestsTo("/service/comments/add/v2");
        input().clearAll();
        input().setText(c.text);
        for (int i = 0; i < c.mentions; ++i)
            input().addUserInfoForBlank(
                User::initWithDictionary({{"identifier", 100000 + i}, {"displayName", "u"}}));
        // The text is put in directly and not typed, so sending is enabled by hand. What stops a
        // case is then the limit and not a disabled button.
        screen->setSendingCommentEnabled(true);
        screen->actionSendComment();
        advance(0.5);
        if (c.sent) {
            ASSERT_TRUE(runUntil([&] { return requestsTo("/service/comments/add/v2") > before; }));
            // The next case must not start before the bar has been emptied, or the clearing that
            // belongs to this send could wipe the next text.
            ASSERT_TRUE(runUntil([&] { return input().text().empty(); }));
        } else {
            EXPECT_EQ(requestsTo("/service/comments/add/v2"), before) << c.text.size();
            // The refusal is told by an alert, and nothing goes out. It is dismissed before the
            // next case, which would otherwise find this alert still up and take it for its own.
            ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
            auto alert = KVTCustomAlertView::currentAlertView();
            EXPECT_EQ(alert->message(), foundation::localizedString("SHARE_TEXTVIEW_CHAR_LIMIT"));
            alert->dismiss();
            advance(1);
            EXPECT_EQ(input().text().substr(0, 3), c.text.substr(0, 3));  // kept
        }
    }
}

TEST_F(PostViewControllerCommentBarTest, AFailedSendRestoresTheTextAndAHashtagPickIsRecorded) {
    // Stored beforehand, because hashtag suggestions come from the stored ones and "#spr" has to
    // find something.
    LRVHashtag::createOrUpdate("#spring", 1);
    open(post());
    raiseKeyboard();
    ASSERT_TRUE(type("Hello #spr"));
    ASSERT_TRUE(runUntil([&] { return suggestionsShown(); }));
    // Calls the bar's handler directly, where the desktop tests click the row. Unlike a mention, a
    // hashtag gets no blank after it, so the caret stands at 13, the length of "Hello #spring".
    screen->commentBar()->didSelectHastag("#spring");
    EXPECT_EQ(input().text(), "Hello #spring");
    EXPECT_EQ(input().textView()->selectedRange().location, 13u);
    EXPECT_FALSE(suggestionsShown());

    // Replaces the success routed in SetUp, for this test.
    service.route("POST", "/service/comments/add/v2",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", 500}}}}, 500));
    // Read after the pick and before the send, so the difference at the end comes from the sending
    // and not from choosing the suggestion. It is recorded even though the service refuses the
    // comment.
    const auto before = LRVHashtag::objectForPrimaryKey("#spring")->record();
    tapSend();
    ASSERT_TRUE(runUntil([&] { return lastAdd() != nullptr; }));
    // The button coming back marks the end of the failed send. The text is there again for another
    // try, and the count stays at 12.
    ASSERT_TRUE(runUntil([&] { return screen->writeButton()->isEnabled(); }));
    EXPECT_EQ(input().text(), "Hello #spring");
    EXPECT_EQ(screen->post()->commentsCount(), 12);
    EXPECT_NE(LRVHashtag::objectForPrimaryKey("#spring")->record(), before);
}

// The view gives up the height of the keyboard so that the bar stands right above it. After a trip
// to the background the smaller height has to be put back, since the view can return at its full
// size.
TEST_F(PostViewControllerCommentBarTest, KeyboardResizesTheViewAndBackgroundRestoresIt) {
    open(post());
    const double full = screen->view()->frame().height();
    raiseKeyboard();
    advance(0.5);
    EXPECT_NEAR(screen->view()->frame().height(), full - ui::Keyboard::kHeight, 0.5);
    const ui::Rect shown = screen->view()->frame();
    EXPECT_NEAR(screen->contentsView()->frame().maxY(), shown.height(), 0.5);

    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(ui::UIApplicationDidEnterBackgroundNotification);
    // Stands in for the view getting its full frame back while the app is away.
    screen->view()->setFrame({0, 0, shown.width(), full});
    center.post(ui::UIApplicationDidBecomeActiveNotification);
    // The restoring is delayed: 0.05 after becoming active the view still has its full height, and
    // by 0.15 it has shrunk again. A check straight after the notification would miss it.
    advance(0.05);
    EXPECT_NEAR(screen->view()->frame().height(), full, 0.5);
    advance(0.1);
    EXPECT_NEAR(screen->view()->frame().height(), shown.height(), 0.5);

    input().textView()->resignFirstResponder();
    advance(0.5);
    EXPECT_NEAR(screen->view()->frame().height(), full, 0.5);
}

TEST_F(PostViewControllerCommentBarTest, WithDesktopKeysTheViewStaysAndSuggestionsStillShow) {
    ui::Keyboard::shared().setPhysical(true);
    open(post());
    const double full = screen->view()->frame().height();
    // Counted before the writing begins. Writing may add a recognizer that closes the keyboard on
    // a tap, and the same number must be left once Escape has ended it.
    const auto recognizers = screen->view()->gestureRecognizers().size();
    raiseKeyboard();
    EXPECT_NEAR(screen->view()->frame().height(), full, 0.5);
    ASSERT_TRUE(type("Hi @an"));
    ASSERT_TRUE(runUntil([&] { return suggestionsShown(); }));
    advance(0.2);
    // The list stands directly on the bar, its lower edge at the bar's upper one.
    EXPECT_NEAR(suggestions().frame().maxY(), screen->contentsView()->frame().y(), 0.5);
    // Escape ends the writing: the list goes, and no closing tap is left to swallow the
    // next touch.
    ASSERT_TRUE(ui::Keyboard::shared().pressEscape());
    advance(0.2);
    EXPECT_FALSE(suggestionsShown());
    EXPECT_EQ(screen->view()->gestureRecognizers().size(), recognizers);
    EXPECT_NEAR(screen->view()->frame().height(), full, 0.5);
}

TEST_F(PostViewControllerCommentBarTest,
       ReplyAppendsTheAuthorAndRaisesTheKeyboardHalfASecondLater) {
    open(post());
    // Row 0 is the oldest of the three comments, 118, whose author is user 302; hence that
    // identifier in the marker below.
    screen->showCommentMenu(0);
    advance(0.5);
    auto reply = window->viewWithAccessibilityLabel(
        foundation::localizedString("SNS_POST_ACTIONSHEET_BUTTON_7"));
    ASSERT_TRUE(reply);
    window->tap(centreOf(*reply));
    // The reply text is there at once, but the focus waits. At 0.3 keyboardIsOpen() is true and
    // the text view has no focus; at 0.8 it is the other way round.
    advance(0.3);
    EXPECT_EQ(input().text(), "Commenter ");
    EXPECT_EQ(input().getMustacheString(), "<-{{->id302<-}}-> ");
    EXPECT_TRUE(screen->writeButton()->isEnabled());
    EXPECT_TRUE(screen->keyboardIsOpen());
    EXPECT_FALSE(input().textView()->isFirstResponder());
    advance(0.5);
    EXPECT_FALSE(screen->keyboardIsOpen());
    EXPECT_TRUE(input().textView()->isFirstResponder());
}

TEST_F(PostViewControllerCommentBarTest, SuggestionsMatchTheirReference) {
    posttest::servePhotos(service);
    auto shown = post();
    shown->setPhotos(Post::Photos{std::nullopt, service.url("/img/1")});
    open(shown);
    // Waits for the photo before the typing, so that the capture does not depend on when the
    // picture arrives.
    ASSERT_TRUE(runUntil([&] { return photoShown(); }));
    raiseKeyboard();
    ASSERT_TRUE(type("So pretty @an"));
    ASSERT_TRUE(runUntil([&] { return suggestionsShown(); }));
    advance(1);
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "timeline/single_post_suggestions.png"));
}

// Emoji are drawn in colour wherever text is: in a comment of the list and in the text being
// typed into the bar.
TEST_F(PostViewControllerCommentBarTest, EmojiAreDrawnInColourInCommentsAndInTheBar) {
    // With physical keys the view keeps its full height, which leaves room for both the comment's
    // row and the bar in one capture.
    ui::Keyboard::shared().setPhysical(true);
    posttest::servePhotos(service);
    Json list = comments(3, 120);
    list[0]["comment"] = "Lovely colours \xF0\x9F\x99\x82\xF0\x9F\x8C\xB8";  // 🙂🌸
    ASSERT_NO_FATAL_FAILURE(openAtTheNewestComment(list));
    ASSERT_TRUE(runUntil([&] { return photoShown(); }));
    raiseKeyboard();
    ASSERT_TRUE(type("Nice \xF0\x9F\x99\x82"));  // 🙂
    advance(1);
    ui::View::layoutPendingViews();
    auto shot = display::Screenshot::capture(*window, 2);
    // The smiling face's yellow, in the comment's row and in the bar: a face drawn from a font
    // without colour, or a box for a character no font has, has none.
    const auto yellowIn = [&](const ui::View& view) {
        const ui::Rect area = view.convertRectToView(view.bounds(), nullptr);
        int found = 0;
        for (int y = int(area.y() * 2); y < int(area.maxY() * 2) && y < shot.height(); ++y)
            for (int x = int(area.x() * 2); x < int(area.maxX() * 2) && x < shot.width(); ++x) {
                const std::uint8_t* p = shot.pixel(x, std::max(0, y));
                // The three bytes are red, green and blue. Strong red and green with little blue
                // is yellow, which neither dark text nor a light background gives.
                found += p[0] > 200 && p[1] > 150 && p[2] < 90;
            }
        return found;
    };
    std::shared_ptr<ui::View> commentRow;
    // Finds the row by the start of its text, since which rows are visible depends on the
    // scrolling.
    for (const auto& cell : table().visibleCells())
        if (auto comment = std::dynamic_pointer_cast<PostCommentCell>(cell);
            comment && comment->commentLabel()->text().value_or("").rfind("Lovely", 0) == 0)
            commentRow = comment;
    ASSERT_TRUE(commentRow);
    // At two pixels to a point, 40 pixels are an area of ten square points, little enough for a
    // small face and more than a few stray pixels.
    EXPECT_GT(yellowIn(*commentRow), 40);
    EXPECT_GT(yellowIn(*input().textView()), 40);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "timeline/single_post_emoji.png"));
}

// On a desktop no keys rise: the list shows above the bar all the same, and it follows the
// caret as it moves into and out of the word being written.
TEST_F(PostViewControllerCommentBarTest, OnADesktopSuggestionsFollowTheCaret) {
    using Key = ui::Keyboard::Key;
    constexpr unsigned kCtrl = ui::Keyboard::kControl;
    ui::Keyboard::shared().setPhysical(true);
    // The stored hashtag that "#su" should find; "#zz" matches nothing stored and must leave the
    // list hidden.
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeViewed);
    // One text, the keys pressed after it, and the row that should then be offered. The modifiers
    // go with each key, 0 for none.
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::pair<Key, unsigned>> keys;
        const char* offered;  // the first row; null when the list is hidden
    };
    // A hashtag is offered with the caret at its end: one step left in "Lovely #su" puts it
    // between s and u, and the list goes. In "#su is nice" two word steps lead to before "is", and
    // one more step left to position 3, right behind "#su", so the list appears though other words
    // follow. "Hi @an there" works alike with one word step and one plain step.
    const std::vector<Case> cases = {
        {"a hashtag being typed", "Lovely #su", {}, "#sunset"},
        {"left out of the hashtag's end", "Lovely #su", {{Key::Left, 0}}, nullptr},
        {"back to its end",
         "Lovely #su",
         {{Key::Left, 0}, {Key::Left, 0}, {Key::End, 0}},
         "#sunset"},
        {"home", "Lovely #su", {{Key::Home, 0}}, nullptr},
        {"into a hashtag before other words",
         "#su is nice",
         {{Key::Left, kCtrl}, {Key::Left, kCtrl}, {Key::Left, 0}},
         "#sunset"},
        {"a hashtag nothing stored holds", "Lovely #zz", {}, nullptr},
        {"a mention being typed", "Hi @an", {}, "Anna"},
        {"left out of the mention",
         "Hi @an",
         {{Key::Left, 0}, {Key::Left, 0}, {Key::Left, 0}},
         nullptr},
        {"into a mention before other words",
         "Hi @an there",
         {{Key::Left, kCtrl}, {Key::Left, 0}},
         "Anna"},
        {"from a mention into a hashtag",
         "Hi @an #su",
         {{Key::Left, kCtrl}, {Key::Left, kCtrl}, {Key::Left, 0}, {Key::Right, 0}, {Key::End, 0}},
         "#sunset"},
    };
    open(post());
    const double full = screen->view()->frame().height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input().clearAll();
        raiseKeyboard();
        ASSERT_TRUE(type(c.typed));
        // Lets the search for the typed text finish before the caret moves, so the outcome belongs
        // to the keys and not to a late answer.
        ASSERT_TRUE(runUntilQuiet());
        for (const auto& [key, modifiers] : c.keys)
            ASSERT_TRUE(ui::Keyboard::shared().pressKey(key, modifiers));
        ASSERT_TRUE(runUntilQuiet());
        advance(0.2);
        ui::View::layoutPendingViews();
        EXPECT_NEAR(screen->view()->frame().height(), full, 0.5);
        EXPECT_EQ(suggestionsShown(), c.offered != nullptr);
        if (c.offered) {
            // In the window, above the bar, with the row a person clicks.
            EXPECT_GE(suggestions().frame().y(), 0);
            EXPECT_NEAR(suggestions().frame().maxY(), screen->contentsView()->frame().y(), 0.5);
            auto row = window->viewWithAccessibilityLabel(c.offered);
            ASSERT_TRUE(row);
            // Being found by its label does not mean the row can be clicked. The hit test shows
            // that nothing lies over it and that the click lands inside the list.
            auto hit = window->hitTest(centreOf(*row));
            EXPECT_TRUE(hit && hit->isDescendantOfView(&suggestions()));
        }
        // Ends the editing, so the next case starts with a fresh tap into the text.
        ASSERT_TRUE(ui::Keyboard::shared().pressEscape());
        advance(0.2);
    }
    // A click behind a hashtag begins the editing with the list offered.
    input().clearAll();
    raiseKeyboard();
    ASSERT_TRUE(type("Lovely #su"));
    ASSERT_TRUE(ui::Keyboard::shared().pressEscape());
    advance(0.2);
    ASSERT_FALSE(suggestionsShown());
    auto text = input().textView();
    const ui::Rect end = text->caretRectForPosition(text->length());
    // Clicks 20 points to the right of the last caret position and halfway down its line, past the
    // text. The caret then goes to the end, which is the end of "#su", and the list must come
    // without a key being pressed.
    window->tap(text->convertPointToView({end.x() + 20, end.y() + end.height() / 2}, nullptr));
    advance(0.2);
    ASSERT_TRUE(text->isFirstResponder());
    EXPECT_EQ(text->selectedRange().location, text->length());
    EXPECT_TRUE(suggestionsShown());
}

TEST_F(PostViewControllerCommentBarTest, OnADesktopAClickedHashtagReplacesTheOneAtTheCaret) {
    ui::Keyboard::shared().setPhysical(true);
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeViewed);
    open(post());
    raiseKeyboard();
    ASSERT_TRUE(type("#su and more"));
    // The text has 12 characters, and nine steps left put the caret at 3, right behind "#su". The
    // words after it must survive the replacement, and the caret then stands at 7, the length of
    // "#sunset".
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(ui::Keyboard::shared().pressKey(ui::Keyboard::Key::Left));
    ASSERT_TRUE(runUntilQuiet());
    advance(0.2);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(suggestionsShown());
    auto row = window->viewWithAccessibilityLabel("#sunset");
    ASSERT_TRUE(row);
    window->tap(centreOf(*row));
    EXPECT_EQ(input().text(), "#sunset and more");
    EXPECT_EQ(input().textView()->selectedRange().location, 7u);
    EXPECT_TRUE(input().textView()->isFirstResponder());
    advance(0.2);
    EXPECT_FALSE(suggestionsShown());
}

// The service answers a search after the caret has left its word: nothing is offered.
TEST_F(PostViewControllerCommentBarTest, AnAnswerForAWordTheCaretLeftIsNotOffered) {
    ui::Keyboard::shared().setPhysical(true);
    open(post());
    raiseKeyboard();
    const auto before = service.requests().size();
    ASSERT_TRUE(type("Hi @an"));
    // Pressed straight after the typing with no wait in between, so the caret has left the word
    // before the search is answered.
    ASSERT_TRUE(ui::Keyboard::shared().pressKey(ui::Keyboard::Key::Home));
    ASSERT_TRUE(runUntilQuiet());
    // Shows that a request did go out after the typing. Without this check the test would also
    // pass if no search had been made.
    ASSERT_GT(service.requests().size(), before);
    advance(0.2);
    EXPECT_FALSE(suggestionsShown());
}

TEST_F(PostViewControllerCommentBarTest, OnADesktopHashtagSuggestionsMatchTheirReference) {
    ui::Keyboard::shared().setPhysical(true);
    // Newest first.
    LRVHashtag::createOrUpdate("#summer", LRVHashtag::kTypeWritten);
    // Puts a minute between the two, so their order by time is definite: "#sunset" is the newer
    // and comes above "#summer". Both start with "#su" and are offered together.
    advance(60);
    LRVHashtag::createOrUpdate("#sunset", LRVHashtag::kTypeViewed);
    posttest::servePhotos(service);
    auto shown = post();
    shown->setPhotos(Post::Photos{std::nullopt, service.url("/img/1")});
    open(shown);
    raiseKeyboard();
    ASSERT_TRUE(type("Lovely light #su"));
    ASSERT_TRUE(runUntilQuiet());
    advance(1);
    ui::View::layoutPendingViews();
    ASSERT_TRUE(suggestionsShown());
    auto shot = display::Screenshot::capture(*window, 2);
    EXPECT_TRUE(testsupport::matchesScreenshot(shot, "timeline/single_post_hashtags_desktop.png"));
}

}  // namespace
