#include "app/friends/SettingFriendViewController.h"

#include <gtest/gtest.h>

#include "FriendsTestSupport.h"
#include "app/friends/FriendSearchScenes.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendSearchIDViewController.h"
#include "app/friends/SettingFriendViewCell.h"
#include "app/friends/SettingFriendsListCell.h"
#include "app/service/AddressBookManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/User.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTAlertButton.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Digest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// The mutual count comes back in the event stamp: suggestion(21, "Aya", 3) gives user_id 21 and
// friend_count 3 when Aya is followed.
Json suggestion(std::int64_t id, const std::string& name, int mutual) {
    return {{"identifier", id},
            {"displayName", name},
            {"follow", false},
            {"mutualFriendsCount", mutual}};
}

// The phone-number entry stands in here for its own screen.
class NumberEntryStandIn : public ui::ViewController {};

// SetUp leaves the menu closed. Each test calls open() itself, after it has changed the account,
// the suggestions or the contacts as it needs.
class SettingFriendViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<SettingFriendViewController> menu;
    // Aya is row 0 and Ren row 1 of section 1. Handlers read and may change this list, so it acts
    // as the service's memory within one test.
    Json suggestions = {suggestion(21, "Aya", 3), suggestion(22, "Ren", 0)};

    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        // The member's suggestions are a GET whose path goes on after v1/, hence the wildcard; a
        // device-only user's are a POST to v1r. Both answer with the same list.
        service.route("GET", "/service/friends/suggestion/v1/*", [this](const RecordedRequest&) {
            return CannedResponse::json({{"status", 1}, {"friendsSuggestionList", suggestions}});
        });
        service.route("POST", "/service/friends/suggestion/v1r", [this](const RecordedRequest&) {
            return CannedResponse::json({{"status", 1}, {"friendsSuggestionList", suggestions}});
        });
        // Paths without a route of their own succeed with an empty account object, which is enough
        // for the account refresh that open() waits for.
        service.setFallback([](const RecordedRequest&) {
            return CannedResponse::json({{"status", 1}, {"account", Json::object()}});
        });
        FriendSearchScenes::registerScenes(FriendsPortAdapters::make());
        // Takes the place of the phone-number scene, so that a test can recognise by its type that
        // the menu went there.
        ui::Storyboard::registerScene("SettingStoryboard", "AuthSMS",
                                      [] { return std::make_shared<NumberEntryStandIn>(); });
    }
    // Puts the menu on screen and returns when its first account refresh is over. A failed ASSERT
    // in here returns from open() only, not from the test that called it.
    void open() {
        // The scene is a navigation controller with the menu inside. The menu is taken out of it
        // and pushed on the fixture's own navigation, where the tests look for the top screen.
        auto entry = std::dynamic_pointer_cast<ui::NavigationController>(
            ui::Storyboard::storyboardWithName("UserSettingStoryboard")
                ->instantiateViewControllerWithIdentifier("SettingFriend"));
        ASSERT_TRUE(entry);
        menu = std::dynamic_pointer_cast<SettingFriendViewController>(entry->topViewController());
        ASSERT_TRUE(menu);
        // An empty screen goes underneath, so that the menu is a pushed screen and not the root of
        // the stack.
        showInTabs(std::make_shared<ui::ViewController>());
        navigation->pushViewController(menu, false);
        advance(1);
        // A member's account is refreshed behind a touch-blocking overlay first.
        if (LRVAccountManager::currentAccount().isSNSUser()) {
            ASSERT_TRUE(runUntil([&] { return menu->isAccountInfoUpdated(); }));
        }
        advance(1);
    }
    // rfind with position 0 is a starts-with test. "/service/friends/suggestion/" therefore counts
    // both the member's v1 path, whatever follows it, and the device-only v1r.
    std::size_t requestsTo(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> list;
        auto& table = *menu->tableView();
        table.layoutIfNeeded();
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<SettingFriendViewCell>(
                table.cellForRowAtIndexPath({0, row}));
            // A row with another kind of cell is listed as "?", so it shows up in the comparison
            // of titles instead of ending the test with a null pointer.
            list.push_back(cell ? cell->titleLabel()->text().value_or("") : "?");
        }
        return list;
    }
    // The loop goes on after a match, so the latest stamp of the event wins. Nothing is returned
    // when the event was not stamped, so dereference the result only where a stamp is certain.
    std::optional<Json> stamp(const std::string& code) {
        const auto name = LRVLogEventCode::eventCode(code)->actionName().value_or(code);
        std::optional<Json> found;
        for (const auto& stamp : uikittest::stamps())
            if (stamp.name == name)
                found = stamp.attributes;
        return found;
    }
};

TEST_F(SettingFriendViewControllerTest, AMemberSeesFiveWaysAndTheSuggestions) {
    open();
    ASSERT_TRUE(runUntil([&] { return menu->suggestFriends().size() == 2; }));
    EXPECT_EQ(menu->title(), "Find friends");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Facebook friends", "Twitter friends", "Contacts",
                                                  "QR code", "Search by ID"}));
    EXPECT_FALSE(
        foundation::UserDefaults::standard().boolForKey(SettingFriendViewController::kForceKey));
    ASSERT_TRUE(runUntil([&] { return menu->isAccountInfoUpdated(); }));
    advance(1);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/find_friends_member.png"));
}

TEST_F(SettingFriendViewControllerTest, ADeviceOnlyUserSeesThreeAndRowTwoSearchesByID) {
    friendstest::becomeDeviceOnly();
    // With nobody to suggest, section 1 has no rows and its header takes no height; both are
    // checked below.
    suggestions = Json::array();
    open();
    // The (empty) suggestions have come back: their overlay goes only with the answer.
    ASSERT_TRUE(runUntil([&] {
        // Both conditions are needed: the overlay is also invisible before the request goes out,
        // so its absence alone could end the wait too early.
        return requestsTo("/service/friends/suggestion/") > 0 && !ui::ProgressOverlay::isVisible();
    }));
    advance(1);
    // Contacts and QR code are missing here, which moves "Search by ID" from row 4 to row 2. The
    // same row index thus means different things for the two kinds of user.
    EXPECT_EQ(titles(),
              (std::vector<std::string>{"Facebook friends", "Twitter friends", "Search by ID"}));
    EXPECT_EQ(menu->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(menu->tableViewHeightForHeaderInSection(*menu->tableView(), 1), 0);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/find_friends_device_only.png"));
    ASSERT_TRUE(tapOn("Search by ID"));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingFriendSearchIDViewController>(
        navigation->topViewController()));
    EXPECT_TRUE(stamp("2920"));
}

TEST_F(SettingFriendViewControllerTest, ContactsWithoutADigestGoToVerification) {
    open();
    advance(1);
    ASSERT_TRUE(tapOn("Contacts"));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<NumberEntryStandIn>(navigation->topViewController()));
    // comp_flg is 0 here, where the account has no phone number digest, and 1 in the next test,
    // where it has one.
    EXPECT_EQ((*stamp("2800"))["comp_flg"], 0);
}

TEST_F(SettingFriendViewControllerTest, ContactsWithADigestUploadTheBookAndOpenTheList) {
    // Set before open(), and it has to outlast the account refresh there, whose answer holds an
    // empty account object. The upload below still sends it.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSPhoneNumberHash("own-digest"); });
    auto folder = friendstest::contactsFolder();
    // The number is written with a space, but the upload is compared with the digest of "0901111":
    // the space is taken out before hashing. A digest of the number as written would not match.
    friendstest::writeCard(folder / "a.vcf", friendstest::card("Aki", "Sato", {"090 1111"}));
    service.route("POST", "/service/friends/findByPhoneNumber/v1",
                  CannedResponse::json({{"status", 1}, {"friends", Json::array()}}));
    open();
    advance(1);
    ASSERT_TRUE(tapOn("Contacts"));
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<SettingFriendDetailViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    auto list = std::dynamic_pointer_cast<SettingFriendDetailViewController>(
        navigation->topViewController());
    // The kind tells the shared list screen where its people come from: 2 for contacts here, 0 for
    // Facebook in the last test.
    EXPECT_EQ(list->snsKind(), 2);
    EXPECT_TRUE(list->isFirstTime());
    // The loop keeps the last upload that was recorded. If there was none, this stays an empty
    // request and the checks on its form values fail.
    RecordedRequest upload;
    for (const auto& request : service.requests())
        if (request.path == "/service/friends/add/v1")
            upload = request;
    EXPECT_EQ(upload.formValue("myPhoneNumber"), "own-digest");
    EXPECT_EQ(upload.formValue("friendsPhoneNumber"), security::Digest::sha256Hex("0901111"));
    EXPECT_EQ((*stamp("2800"))["comp_flg"], 1);
}

TEST_F(SettingFriendViewControllerTest, FollowingASuggestionFlipsAtOnceAndRevertsOnFailure) {
    open();
    ASSERT_TRUE(runUntil([&] { return menu->suggestFriends().size() == 2; }));
    advance(1);
    auto& table = *menu->tableView();
    table.layoutIfNeeded();
    // Section 1, row 0 is Aya, the first suggestion.
    auto row =
        std::dynamic_pointer_cast<SettingFriendsListCell>(table.cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(row);
    // The failing route is in place before the tap, so that the follow meets it.
    service.route("POST", "/service/follows/follow/v2",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.040"}}}}));
    auto aya = menu->suggestFriends()[0];
    // The next check follows without a wait, because the person is flipped within the tap itself.
    // The wait further down is for the failure that flips her back.
    window->tap(centreOf(*row->followButton()));
    EXPECT_TRUE(aya->isFollow()) << "flipped before the answer";
    EXPECT_EQ((*stamp("4900"))["user_id"], 21);
    EXPECT_EQ((*stamp("4900"))["friend_count"], 3);
    // maybe_count is the number of suggestions on show, 2, while friend_count is Aya's own mutual
    // count, 3.
    EXPECT_EQ((*stamp("4900"))["maybe_count"], 2);
    ASSERT_TRUE(runUntil([&] { return !aya->isFollow(); })) << "reverted";

    // A success reloads the suggestions.
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 4}}}}));
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    // Taken before the second tap, so that a higher count can only come from a load after this
    // point.
    const auto before = requestsTo("/service/friends/suggestion/");
    advance(3);
    table.layoutIfNeeded();
    // Looked up again, since the table may by now show this row with another cell.
    row = std::dynamic_pointer_cast<SettingFriendsListCell>(table.cellForRowAtIndexPath({1, 0}));
    window->tap(centreOf(*row->followButton()));
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/friends/suggestion/") > before; }));
}

TEST_F(SettingFriendViewControllerTest, AFollowFromTheContactsListShowsOnTheMenuOnReturn) {
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSPhoneNumberHash("own-digest"); });
    // The card's number without its space, "0902121", is the one whose digest the service's answer
    // below names, so this contact is the person found.
    friendstest::writeCard(friendstest::contactsFolder() / "a.vcf",
                           friendstest::card("Aya", "Mori", {"090 2121"}));
    // Identifier 21 is also Aya's in the suggestions. That shared number is what lets a follow in
    // the contacts list reach the menu's row.
    service.route("POST", "/service/friends/findByPhoneNumber/v1",
                  CannedResponse::json({{"status", 1},
                                        {"friends",
                                         {{{"phoneNumber", security::Digest::sha256Hex("0902121")},
                                           {"identifier", 21},
                                           {"displayName", "Aya"},
                                           {"lirvaneUser", 1},
                                           {"follow", 0}}}}}));
    // The service keeps followed people among the suggestions, marked followed.
    service.route("POST", "/service/follows/follow/v2", [this](const RecordedRequest& request) {
        // The answer reports the state asked for, and the loop writes it into the suggestions as
        // well. A later load therefore returns Aya as followed and does not undo what the menu
        // already shows.
        const bool follow = request.formValue("follow") == "1";
        // Form values are text, so the number is turned into text before it is compared.
        for (auto& entry : suggestions)
            if (std::to_string(entry["identifier"].get<std::int64_t>()) ==
                request.formValue("userIdentifier"))
                entry["follow"] = follow;
        return CannedResponse::json(
            {{"status", 1}, {"follows", {{"result", follow ? 1 : 0}, {"count", 4}}}});
    });
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    open();
    ASSERT_TRUE(runUntil([&] { return menu->suggestFriends().size() == 2; }));
    advance(1);
    // Reads the button from a freshly laid out table on each call, so it gives what is shown now;
    // "?" means that there is no suggestion cell in that row.
    auto suggestionButton = [&](long row) {
        auto& table = *menu->tableView();
        table.layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<SettingFriendsListCell>(
            table.cellForRowAtIndexPath({1, row}));
        return cell ? cell->followButton()->titleForState(ui::ControlStateNormal).value_or("")
                    : std::string("?");
    };
    ASSERT_EQ(suggestionButton(0), "Follow");

    ASSERT_TRUE(tapOn("Contacts"));
    std::shared_ptr<SettingFriendDetailViewController> list;
    // The pointer is assigned inside the condition, so after the wait it holds the list screen
    // that met it.
    ASSERT_TRUE(runUntil([&] {
        list = std::dynamic_pointer_cast<SettingFriendDetailViewController>(
            navigation->topViewController());
        return list && list->friendList().size() == 1;
    }));
    advance(1);
    // The base for the load counts in the rest of this test: still loads while the menu is
    // covered, loads + 1 after the first return, loads + 2 after the late answer.
    const auto loads = requestsTo("/service/friends/suggestion/");
    ASSERT_TRUE(tapOn("Follow"));
    ASSERT_TRUE(runUntil([&] { return stamp("3040").has_value(); }));
    advance(1);
    EXPECT_TRUE(menu->suggestFriends()[0]->isFollow()) << "told while out of sight";
    // The 4 is the count in the follow answer. The suggestion entries carry no follower count, so
    // it can only have come over from the other screen.
    EXPECT_EQ(menu->suggestFriends()[0]->followersCount(), 4);
    EXPECT_EQ(requestsTo("/service/friends/suggestion/"), loads) << "nothing asked meanwhile";

    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    ASSERT_EQ(navigation->topViewController(), menu);
    EXPECT_EQ(suggestionButton(0), "Following");
    // And the suggestions are asked for again, as after a follow made on the menu.
    ASSERT_TRUE(runUntil([&] {
        // The overlay has to be gone as well, since a request is counted before its answer has
        // been shown.
        return requestsTo("/service/friends/suggestion/") == loads + 1 &&
               !ui::ProgressOverlay::isVisible();
    }));
    advance(1);
    // Still "Following" after the reload, because the follow handler marked Aya's entry; Ren's
    // entry was not touched.
    EXPECT_EQ(suggestionButton(0), "Following");
    EXPECT_EQ(suggestionButton(1), "Follow");
    // A visit without a follow asks nothing new on return.
    ASSERT_TRUE(tapOn("Contacts"));
    ASSERT_TRUE(runUntil([&] {
        list = std::dynamic_pointer_cast<SettingFriendDetailViewController>(
            navigation->topViewController());
        return list && list->friendList().size() == 1;
    }));
    advance(1);
    ASSERT_TRUE(tapOn("Back"));
    advance(1);
    ASSERT_EQ(navigation->topViewController(), menu);
    // The first return has used up the reload that the follow called for, so this return adds
    // none. The check would also catch a second load caused by the first return.
    EXPECT_EQ(requestsTo("/service/friends/suggestion/"), loads + 1);

    // An answer that comes after the return (the person tapped Back first) reloads at once.
    suggestions[1]["follow"] = true;
    // Ren's entry is marked as followed before this, so that the reload agrees with what is
    // published. The menu is in sight now, so the reload does not wait for a return.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 22, .follow = true, .block = std::nullopt, .followersCount = 1});
    // The row changes as soon as publish returns; the reload comes after it.
    EXPECT_EQ(suggestionButton(1), "Following");
    ASSERT_TRUE(runUntil([&] {
        return requestsTo("/service/friends/suggestion/") == loads + 2 &&
               !ui::ProgressOverlay::isVisible();
    }));
}

TEST_F(SettingFriendViewControllerTest, AFacebookSessionOfAnotherAccountIsLinkedAfterTheAlert) {
    // The member's account names one Facebook account, the device's session another.
    service.route("GET", "/service/accounts/getLinkid/v1/*",
                  CannedResponse::json({{"status", 1},
                                        {"facebookId", "fb-other"},
                                        {"facebookToken", "other-token"},
                                        {"facebookName", "Other Name"}}));
    service.route("POST", "/service/friends/findByFacebookId/v1",
                  CannedResponse::json({{"status", 1}, {"friends", Json::array()}}));
    // Opens the device's session, the one known as "fb-1" and "FB Name" in the checks below. It is
    // there before the menu opens.
    friendstest::openFacebookSession(service, LRVFBManager::readPermissions());
    open();
    advance(1);
    ASSERT_TRUE(tapOn("Facebook friends"));
    ASSERT_TRUE(runUntil([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    auto alert = KVTCustomAlertView::currentAlertView();
    // The first name is the facebookName that the service gives for the account, the second is
    // that of the device's session.
    EXPECT_EQ(alert->message(), "Change the linked Facebook account from Other Name to FB Name?");
    EXPECT_TRUE(
        std::dynamic_pointer_cast<SettingFriendViewController>(navigation->topViewController()))
        << "nothing happens before the answer";
    EXPECT_TRUE(uikittest::pressAlertButton("OK"));
    advance(1);
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<SettingFriendDetailViewController>(
                   navigation->topViewController()) != nullptr;
    }));
    auto list = std::dynamic_pointer_cast<SettingFriendDetailViewController>(
        navigation->topViewController());
    EXPECT_EQ(list->snsKind(), 0);
    // After OK the account holds the session's ID and no longer "fb-other".
    EXPECT_EQ(LRVAccountManager::currentAccount().facebookID(), "fb-1");
    EXPECT_TRUE(stamp("4540"));
    EXPECT_EQ((*stamp("2780"))["comp_flg"], 0);
}

}  // namespace
