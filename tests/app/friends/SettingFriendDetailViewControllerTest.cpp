/*
 * Drives the found-friends screen through its three sources, picked by kind 0 (Facebook), 1
 * (Twitter) and 2 (the contacts folder), against a local HTTP service with canned answers. A test
 * first sets its routes, settings and contact cards, then calls open, because showing the screen
 * starts the first load. It then waits with runUntil for a state such as a list size and advances
 * time so the table catches up, before reading rows or tapping buttons. Results are read from the
 * screen's list, the requests the service recorded and the analytics stamps. Those stamps build up
 * during a test, so a test that checks the same code twice clears the recorder in between.
 */
#include "app/friends/SettingFriendDetailViewController.h"

#include <gtest/gtest.h>

#include "FriendsTestSupport.h"
#include "app/friends/FriendSearchScenes.h"
#include "app/friends/FriendsPorts.h"
#include "app/service/AddressBookManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/social/LRVTwitterAuthViewController.h"
#include "app/social/MoreLoadCell.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/EmptyListNote.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/Rovinel.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/Outbox.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/security/Digest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MessageComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"
#include "support/StandInService.h"

namespace {

using friendstest::card;
using testsupport::CannedResponse;
using testsupport::RecordedRequest;
using Row = SettingFriendDetailViewController::Row;

// Builds friend records with ids running from first. Index 0 and each third one after it are
// already followed, and with members false the odd indexes are not members. So people(2, 41) gives
// 41 followed and 42 not, while people(2, 8, false) gives member 8 and non-member 9, whose
// Facebook id is "fb9". Tests rely on index 1 being the row with something left to do.
Json people(std::size_t count, std::int64_t first, bool members = true) {
    Json list = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = first + std::int64_t(i);
        list.push_back({{"identifier", id},
                        {"displayName", "friend " + std::to_string(id)},
                        {"lirvaneUser", members || i % 2 == 0},
                        {"follow", i % 3 == 0},
                        {"facebookId", "fb" + std::to_string(id)}});
    }
    return list;
}

// The contacts search and the analytics carry this SHA-256 hex form of a number or address, so the
// input must be normalised exactly as the screen does it, or nothing matches.
std::string digest(const std::string& digits) {
    return security::Digest::sha256Hex(digits);
}

class SettingFriendDetailViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<SettingFriendDetailViewController> screen;

    // The base fixture goes first, then the service takes over the endpoints before an account
    // exists. Member 7 is the id that later shows up as the source "7". The recorder is cleared
    // last so that a test starts without records from this setup.
    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        kits::KitRecorder::shared().clear();
    }
    // Scenes are registered before the screen is instantiated, and the kind is set before the
    // screen is shown, since showing it starts loading for that kind. A failed ASSERT here leaves
    // open but not the calling test.
    void open(std::int32_t kind) {
        FriendSearchScenes::registerScenes(FriendsPortAdapters::make());
        screen = BaseScreenSupport::instantiate<SettingFriendDetailViewController>(
            SettingFriendDetailViewController::kStoryboardName,
            SettingFriendDetailViewController::kStoryboardIdentifier);
        ASSERT_TRUE(screen);
        screen->setSnsKind(kind);
        screen->setTransNavi(true);
        showInTabs(screen);
    }
    // Counts exact path matches; the comparison adds 1 or 0.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    ui::TableView& table() { return *screen->listTable(); }
    // Scrolls the row to the middle and lays the table out first, so that a cell exists for it and
    // its button lies where a tap can reach it. Gives null if there is no cell or it is of another
    // type. Fetch the row again after the list changes instead of keeping an old pointer.
    std::shared_ptr<SettingFriendDetailViewCell> row(long index) {
        table().scrollToRowAtIndexPath({0, index}, ui::TableViewScrollPosition::Middle, false);
        table().layoutIfNeeded();
        return std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
            table().cellForRowAtIndexPath({0, index}));
    }
    std::vector<std::string> stampNames() {
        std::vector<std::string> names;
        for (const auto& stamp : uikittest::stamps())
            names.push_back(stamp.name);
        return names;
    }
    // Stamps are recorded under an action name, not a code; a code without a name stands for
    // itself.
    static std::string nameOf(const std::string& code) {
        return LRVLogEventCode::eventCode(code)->actionName().value_or(code);
    }
    // Returns the attributes of the first stamp with that name, or nullopt if there is none. An
    // older stamp therefore hides a newer one with the same code until the recorder is cleared.
    std::optional<Json> stamp(const std::string& code) {
        for (const auto& stamp : uikittest::stamps())
            if (stamp.name == nameOf(code))
                return stamp.attributes;
        return std::nullopt;
    }
};

// A page of 100 is full and leaves paging open, while a shorter one ends it. Page 0 brings ids 1
// to 100 and page 1 brings ids 101 to 199, so the list ends at 199.
TEST_F(SettingFriendDetailViewControllerTest, FacebookPagesByHundreds) {
    service.route("POST", "/service/friends/findByFacebookId/v1",
                  [](const RecordedRequest& request) {
                      // A request without a page number would get the 99-record answer, and the
                      // wait for 100 friends below would fail.
                      const auto page = request.formValue("page").value_or("");
                      if (page == "0")
                          return CannedResponse::json({{"status", 1}, {"friends", people(100, 1)}});
                      return CannedResponse::json({{"status", 1}, {"friends", people(99, 101)}});
                  });
    open(0);
    EXPECT_EQ(screen->title(), "Facebook friends");
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 100; }));
    EXPECT_FALSE(screen->isLoadLimited());
    advance(1);
    // Row counts by section: the friends in section 0 and the load-more row in section 1. That
    // second count drops to 0 once paging has ended.
    EXPECT_EQ(rows(table()), (std::vector<long>{100, 1}));
    // Down to the load-more row, not past it.
    table().scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Bottom, false);
    advance(1);
    // Still page 0: bringing the load-more row into view does not by itself ask for more.
    EXPECT_EQ(screen->selectPage(), 0);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/found_friends_facebook.png"));

    // The next page, asked once while it runs.
    screen->loadNextTableViewDataSource();
    // This call arrives while the first is still running and must change nothing. If it counted,
    // the page would be 2 and a third request would show in the total at the end.
    screen->loadNextTableViewDataSource();
    EXPECT_EQ(screen->selectPage(), 1);
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 199; }));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(screen->isLoadLimited()) << "a page of 99 ends the paging";
    advance(1);
    EXPECT_EQ(rows(table()), (std::vector<long>{199, 0}));
    EXPECT_EQ(requestsTo("/service/friends/findByFacebookId/v1"), 2u);
}

TEST_F(SettingFriendDetailViewControllerTest, AnEmptyAnswerSaysWhyTheListIsEmpty) {
    // One way to end up with an empty list: cards says whether a contact file is written first,
    // and note is the exact text the user should read.
    struct Case {
        const char* name;
        std::int32_t kind;
        bool cards;
        std::string note;
    };
    const Case cases[] = {
        {"no address book", 2, false,
         "There are no contacts on this computer. Put vCard files in the contacts folder (the "
         "setting \"contacts.folder\") to find friends among them."},
        {"no member among the contacts", 2, true, "None of your contacts use Lirvane yet."},
        {"no member among the Facebook friends", 0, false,
         "None of your friends there use Lirvane yet."},
    };
    // Success with no friends, not a failure, so the note must explain an empty result and not an
    // error.
    const Json none = {{"status", 1}, {"friends", Json::array()}};
    service.route("POST", "/service/friends/findByPhoneNumber/v1", CannedResponse::json(none));
    service.route("POST", "/service/friends/findByFacebookId/v1", CannedResponse::json(none));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = friendstest::contactsFolder();
        if (c.cards)
            friendstest::writeCard(folder / "book.vcf", card("Aki", "Sato", {"090-1111-1111"}));
        open(c.kind);
        // The list size is 0 before and after the load, so the end of paging is the sign that the
        // answer has been handled.
        ASSERT_TRUE(runUntil([&] { return screen->isLoadLimited(); }));
        advance(1);
        EXPECT_EQ(rows(table()).front(), 0);
        auto note = EmptyListNote::current(table());
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), c.note);
        EXPECT_FALSE(note->isHidden());
        // Below any bar and inside the list, where it is read.
        const ui::Rect shown = note->convertRectToView(note->bounds(), nullptr);
        // Both rectangles are converted with a null target view, which puts them in the same
        // coordinates; without that, the edges could not be compared.
        EXPECT_GE(shown.y(), table().convertRectToView(table().bounds(), nullptr).y());
        EXPECT_LE(shown.maxY(), table().convertRectToView(table().bounds(), nullptr).maxY());
    }
}

TEST_F(SettingFriendDetailViewControllerTest, ScrollingToTheEndAsksForTheNextPage) {
    service.route(
        "POST", "/service/friends/findByFacebookId/v1", [](const RecordedRequest& request) {
            if (request.formValue("page") == "0")
                return CannedResponse::json({{"status", 1}, {"friends", people(100, 1)}});
            // The second page fails, which checks that an error stops the paging without throwing
            // away what page 0 brought.
            return CannedResponse::json({{"status", 0}, {"error", {{"code", "err.040"}}}});
        });
    open(0);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 100; }));
    advance(1);
    // Pulled a little past the end, as a finger does.
    const double end = table().contentSize().height - table().frame().height();
    // The value end is the offset at which the last content touches the bottom edge: content 5000
    // high in a frame of 600 gives 4400. Going 20 beyond it is what starts the load, unlike merely
    // reaching the load-more row.
    table().setContentOffset({0, end + 20});
    ASSERT_TRUE(runUntil([&] { return screen->isLoadLimited(); })) << "a failure ends paging";
    EXPECT_EQ(screen->friendList().size(), 100u);
    // The page number moved on when the request was made and is not put back after the failure.
    EXPECT_EQ(screen->selectPage(), 1);
}

TEST_F(SettingFriendDetailViewControllerTest, AnExpiredFacebookLoginAsksToLogInAgain) {
    service.route("POST", "/service/friends/findByFacebookId/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.042"}}}}));
    open(0);
    // Unlike the Twitter login error, this code has to be explained to the user, and it also ends
    // the paging.
    ASSERT_TRUE(runUntil([&] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              "Your Facebook login has expired. Please log in again.");
    EXPECT_TRUE(screen->isLoadLimited());
}

TEST_F(SettingFriendDetailViewControllerTest, TwitterLoginErrorsOpenNoAlert) {
    service.route("POST", "/service/friends/findByTwitterId/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.057"}}}}));
    open(1);
    EXPECT_EQ(screen->title(), "Twitter friends");
    ASSERT_TRUE(runUntil([&] { return screen->isLoadLimited(); }));
    // Gives a late alert time to appear; checking straight after the load ended could pass too
    // early.
    advance(1);
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
}

// Code 57: the Twitter login for the screen name the account linked, with no alert first.
TEST_F(SettingFriendDetailViewControllerTest, AnExpiredTwitterLoginSignsInAsTheLinkedName) {
    // The linked name has to be on the account before the screen opens, because the sign-in
    // address built after the error carries it.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setTwitterScreenName("alice"); });
    // Points the sign-in at the local service under the prefix /auth, which is why both OAuth
    // routes below start with it.
    foundation::Config::shared().set("twitter.oauthBaseURL", service.url("/auth"));
    // The token comes back as a form-encoded body, although its content type says HTML.
    service.route("POST", "/auth/oauth/request_token",
                  CannedResponse::text("oauth_token=req-1&oauth_token_secret=s", "text/html"));
    service.route("GET", "/auth/oauth/authorize",
                  CannedResponse::text("<html><body>Sign in</body></html>", "text/html"));
    service.route("POST", "/service/friends/findByTwitterId/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.057"}}}}));
    open(1);
    // The login page is the top screen of a navigation controller presented over the tabs. Null
    // until both exist, so runUntil can poll it.
    auto page = [&]() -> std::shared_ptr<LRVTwitterAuthViewController> {
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<LRVTwitterAuthViewController>(
                                navigation->topViewController())
                          : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return page() != nullptr; }));
    EXPECT_NE(page()->URL().find("screen_name=alice"), std::string::npos) << page()->URL();
    EXPECT_FALSE(KVTCustomAlertView::currentAlertView());
}

// Friends on Twitter and Facebook who are not members are invited through the networks;
// an invitation counts only for the member who sent it.
TEST_F(SettingFriendDetailViewControllerTest, TwitterInvitationCountsForTheMemberWhoSentIt) {
    // The invitation is posted as a status on Twitter, so a session must be open before the button
    // is tapped.
    friendstest::openTwitterSession();
    foundation::Config::shared().set("site.baseURL", "https://site.test");
    service.route("POST", "/service/friends/findByTwitterId/v1",
                  CannedResponse::json({{"status", 1},
                                        {"friends",
                                         {{{"lirvaneUser", 0},
                                           {"twitterId", "tw-d"},
                                           {"screenName", "dave"},
                                           {"displayName", "Dave"}}}}}));
    service.route("POST", "/twitter/statuses/update.json", CannedResponse::json({{"id", 1}}));
    open(1);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 1; }));
    advance(1);
    ASSERT_EQ(row(0)->userBtn()->titleForState(ui::ControlStateNormal), "Invite");
    window->tap(centreOf(*row(0)->userBtn()));
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    // Waits for the stamp and not just the request, since stamps follow Twitter's answer. By then
    // the status request is recorded too.
    ASSERT_TRUE(runUntil([&] { return stamp("100250").has_value(); }));
    std::optional<std::string> status;
    for (const auto& request : service.requests()) {
        if (request.path == "/twitter/statuses/update.json")
            status = request.formValue("status");
    }
    // The message is the friend's screen name with an at sign, the localized text and the site
    // address, joined by single spaces.
    EXPECT_EQ(status, "@dave " + foundation::localizedString("LIRVANE_SNS_INVITE_MESSAGE") +
                          " https://site.test");
    EXPECT_EQ((*stamp("2950"))["twitter_id"], "tw-d");
    EXPECT_EQ(Rovinel::source(), "7");

    // Sent, then another member logs in before Twitter answers: nothing counts, and the
    // overlay goes.
    advance(3);
    ASSERT_FALSE(ui::ProgressOverlay::isVisible());
    // Wipes the stamps and the source left by the first invitation; otherwise the checks that
    // nothing was counted would see those.
    kits::KitRecorder::shared().clear();
    Rovinel::setSource("");
    // Taken before the tap, so the wait below notices the second post and is not satisfied by the
    // first.
    const auto sent = requestsTo("/twitter/statuses/update.json");
    window->tap(centreOf(*row(0)->userBtn()));
    // The switch comes right after the tap, before the loop runs again, so the answer arrives with
    // member 8 logged in for an invitation member 7 sent.
    accounttest::becomeMember(8);
    ASSERT_TRUE(runUntil([&] { return requestsTo("/twitter/statuses/update.json") > sent; }));
    advance(0.5);
    // The request has reached the stand-in; its answer may still be on the way back.
    ASSERT_TRUE(runUntil([] { return !ui::ProgressOverlay::isVisible(); }));
    EXPECT_FALSE(stamp("2950").has_value());
    EXPECT_FALSE(stamp("100250").has_value());
    EXPECT_EQ(Rovinel::source(), "");
}

TEST_F(SettingFriendDetailViewControllerTest, FacebookInvitationThroughTheRequestDialog) {
    // Facebook, where the login's code is exchanged.
    testsupport::StandInService facebook;
    // The address must be set before the session is opened, since opening it exchanges the login
    // code with this second service.
    foundation::Config::shared().set(
        "facebook.baseURL", facebook.baseURL(testsupport::StandInService::Endpoint::Facebook));
    friendstest::openFacebookSession(facebook);
    std::string handed;
    // Catches the address the app would hand to the desktop, so no browser is needed and the test
    // can read what the dialog was asked.
    kits::DesktopHandoff::shared().setHook([&handed](const std::string& url, bool open) {
        if (open)
            handed = url;
        return true;
    });
    service.route("POST", "/service/friends/findByFacebookId/v1",
                  CannedResponse::json({{"status", 1}, {"friends", people(2, 8, false)}}));
    open(0);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 2; }));
    advance(1);
    ASSERT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Invite");
    // Reads the state value from the last address handed over. The replies below must send it
    // back, as it ties a reply to the dialog that was opened. Without a state the result is empty.
    auto dialogState = [&] {
        for (const auto& [key, value] :
             net::FormURLEncoding::parseQueryString(handed.substr(handed.find('?') + 1))) {
            if (key == "state")
                return value;
        }
        return std::string();
    };
    auto session = kits::FacebookSession::activeSession();
    // Closed without inviting: the overlay goes, nothing counts.
    window->tap(centreOf(*row(1)->userBtn()));
    // Row 1 is id 9 (8 + 1), so the dialog must be addressed to fb9.
    ASSERT_NE(handed.find("to=fb9"), std::string::npos) << handed;
    EXPECT_TRUE(session->handleOpenURL("fb1234567890://dialog/apprequests?error_code=4201&state=" +
                                       dialogState()));
    advance(0.5);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    EXPECT_FALSE(stamp("2990").has_value());
    // Sent.
    handed.clear();
    window->tap(centreOf(*row(1)->userBtn()));
    // The address was cleared before this tap, so a non-empty one proves a new dialog opened, and
    // dialogState reads its state rather than the first one's.
    ASSERT_FALSE(handed.empty());
    // The escaped key decodes to to[0], the first invited friend. A reply naming a recipient
    // counts, where the earlier one with an error code did not.
    EXPECT_TRUE(session->handleOpenURL(
        "fb1234567890://dialog/apprequests?request=1&to%5B0%5D=fb9&state=" + dialogState()));
    ASSERT_TRUE(runUntil([&] { return stamp("2990").has_value(); }));
    EXPECT_EQ((*stamp("2990"))["facebookId"], "fb9");
    EXPECT_TRUE(stamp("100250").has_value());
    // The hook holds a reference to the local string handed, so it must not outlive this test.
    kits::DesktopHandoff::shared().setHook(nullptr);
}

TEST_F(SettingFriendDetailViewControllerTest, FollowingARowStampsAndCloseStampsBeforeTheRating) {
    // Ids 41 and 42: the first is already followed, so row 1 is the one that offers Follow.
    service.route("POST", "/service/friends/findByFacebookId/v1",
                  CannedResponse::json({{"status", 1}, {"friends", people(2, 41)}}));
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 1}}}}));
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    open(0);
    screen->setIsFirstTime(true);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 2; }));
    advance(1);
    auto second = row(1);
    ASSERT_EQ(second->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
    window->tap(centreOf(*second->userBtn()));
    ASSERT_TRUE(runUntil([&] { return stamp("3000").has_value(); }));
    EXPECT_EQ((*stamp("3000"))["user_id"], 42);
    // The record behind the row changes as well as the button, so a cell built again later still
    // shows the follow.
    EXPECT_TRUE(foundation::json::boolean(screen->friendList()[1].record, "follow"));
    advance(1);
    EXPECT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Following");

    // Makes sure the stamp checked next comes from closing the screen.
    kits::KitRecorder::shared().clear();
    screen->tapCloseBtn(nullptr);
    EXPECT_TRUE(stamp("3020").has_value());
    EXPECT_EQ(Rovinel::source(), "7");
}

// A follow answered on another screen (the profile, the news, the popular tab) shows on the
// member's row.
TEST_F(SettingFriendDetailViewControllerTest, AFollowMadeElsewhereShowsOnTheRow) {
    service.route("POST", "/service/friends/findByFacebookId/v1",
                  CannedResponse::json({{"status", 1}, {"friends", people(2, 41)}}));
    open(0);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 2; }));
    advance(1);
    ASSERT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
    // Names member 42, which is row 1; block is left without a value because this news says
    // nothing about it.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 42, .follow = true, .block = std::nullopt, .followersCount = 2});
    // Checked with no wait in between: the record is updated within publish itself, and the button
    // follows once the table has had time to refresh.
    EXPECT_TRUE(foundation::json::boolean(screen->friendList()[1].record, "follow"));
    advance(1);
    EXPECT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Following");
    // The opposite direction, for member 41, who started out followed. Row 1 must keep its state,
    // which shows that news is matched by id and not applied to the whole list.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 41, .follow = false, .block = std::nullopt, .followersCount = 0});
    advance(1);
    EXPECT_EQ(row(0)->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
    EXPECT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Following");
}

// Adds an address book of three people with one member among them. Aki has only a number, Bo has a
// number and a mail address, and Mio is the one the service knows, so a test can follow or invite
// by either route.
class FoundContactsTest : public SettingFriendDetailViewControllerTest {
  protected:
    // Kept so that a test can rewrite the book after the list has been built.
    std::filesystem::path contacts;
    // The base setup must run first because it points the endpoints at the service. The cards have
    // to be on disk before open, which is left to the test.
    void SetUp() override {
        SettingFriendDetailViewControllerTest::SetUp();
        contacts = friendstest::contactsFolder();
        friendstest::writeCard(contacts / "book.vcf",
                               card("Aki", "Sato", {"090-1111-1111"}) +
                                   card("Bo", "Ueda", {"090 2222 2222"}, {"bo@example.test"}) +
                                   card("Mio", "Kato", {"+81 90 3333 3333"}));
        // The service names a member by the digest of the number, not the number itself. Mio's
        // card says "+81 90 3333 3333", which becomes 819033333333 without the plus sign and
        // spaces; a digest of the text as written would match nobody.
        service.route("POST", "/service/friends/findByPhoneNumber/v1",
                      CannedResponse::json({{"status", 1},
                                            {"friends",
                                             {{{"phoneNumber", digest("819033333333")},
                                               {"identifier", 12},
                                               {"displayName", "Mio"},
                                               {"lirvaneUser", 1},
                                               {"follow", 0}}}}}));
    }
};

TEST_F(FoundContactsTest, MembersFirstAndStrangersToInvite) {
    open(2);
    EXPECT_EQ(screen->title(), "Contacts");
    // One member from the service plus the two contacts it did not name.
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 3; }));
    advance(1);
    EXPECT_EQ(rows(table()), std::vector<long>{3}) << "never a load-more row";
    // Mio is last in the book but first in the list, because members come before strangers. The
    // name shown is the one on the card, family name first, not the "Mio" in the answer.
    EXPECT_EQ(row(0)->userName()->text(), "Kato Mio");
    EXPECT_EQ(row(0)->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
    EXPECT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Invite");
    EXPECT_EQ(EmptyListNote::current(table()), nullptr);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/found_friends_contacts.png"));
    // Contacts come in a single load, so asking for more must leave the paging ended and send no
    // second request.
    screen->loadNextTableViewDataSource();
    EXPECT_TRUE(screen->isLoadLimited());
    EXPECT_EQ(requestsTo("/service/friends/findByPhoneNumber/v1"), 1u);
}

TEST_F(FoundContactsTest, InvitationsGoByMailFirstThenByMessage) {
    open(2);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 3; }));
    advance(1);
    // Sato Aki: no address, so a text message to the number as stored.
    ASSERT_EQ(row(1)->userName()->text(), "Sato Aki");
    window->tap(centreOf(*row(1)->userBtn()));
    advance(1);
    auto composer = std::dynamic_pointer_cast<ui::MessageComposeViewController>(
        tabs->presentedViewController());
    ASSERT_TRUE(composer);
    // The recipient keeps the dashes from the card, while the digest below is taken over the bare
    // digits 09011111111.
    EXPECT_EQ(composer->recipients(), std::vector<std::string>{"090-1111-1111"});
    EXPECT_EQ((*stamp("3030"))["tel_number"], digest("09011111111"))
        << "only a digest of the number reaches the analytics";
    composer->pressSend();
    advance(1);
    // The count is kept in the user defaults and goes up when the message is sent; the stamp below
    // reports the same number.
    EXPECT_EQ(
        foundation::UserDefaults::standard().integerForKey("KEY_COUNT_INVITE_FRIEND_ADDRESSBOOK"),
        1);
    EXPECT_EQ((*stamp("4910"))["tel_invite_count"], 1);
    EXPECT_TRUE(stamp("100250").has_value());
    std::size_t sent = 0;
    // A sent message leaves a .json file in the outbox folder, so counting those files counts the
    // messages.
    for (const auto& entry : std::filesystem::directory_iterator(kits::Outbox::folder()))
        sent += entry.path().extension() == ".json";
    EXPECT_EQ(sent, 1u);

    // Ueda Bo has an address: mail wins.
    kits::KitRecorder::shared().clear();
    // The recorder was cleared just before this tap because stamp returns the first match, which
    // would still be Aki's digest for code 3030.
    window->tap(centreOf(*row(2)->userBtn()));
    advance(1);
    ASSERT_EQ(row(2)->userName()->text(), "Ueda Bo");
    ASSERT_TRUE(tabs->presentedViewController()) << uikittest::stamps().size();
    auto mail =
        std::dynamic_pointer_cast<ui::MailComposeViewController>(tabs->presentedViewController());
    ASSERT_TRUE(mail);
    // The mail address goes out under the same tel_number key, again as a digest.
    EXPECT_EQ((*stamp("3030"))["tel_number"], digest("bo@example.test"));
    mail->pressCancel();
    advance(1);
}

TEST_F(FoundContactsTest, AContactWhoseNumberIsGoneCannotBeInvited) {
    open(2);
    ASSERT_TRUE(runUntil([&] { return screen->friendList().size() == 3; }));
    advance(1);
    // Replaces the book after the list was built, so row 1 still shows Aki although the card is
    // gone. The tap must look the contact up again and not use what was read at load time.
    friendstest::writeCard(contacts / "book.vcf", card("Other", "Person", {"0120"}));
    window->tap(centreOf(*row(1)->userBtn()));
    advance(1);
    EXPECT_FALSE(tabs->presentedViewController());
    ASSERT_TRUE(KVTCustomAlertView::currentAlertView());
    // With neither a number nor an address left to send to, the user gets the general message
    // about not being able to send, and no composer opens.
    EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
              "This device cannot send mail or messages.");
}

}  // namespace
