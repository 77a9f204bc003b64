#include "app/friends/SettingFriendSearchIDViewController.h"

#include <gtest/gtest.h>

#include "FriendsTestSupport.h"
#include "app/friends/FriendSearchScenes.h"
#include "app/friends/FriendsPorts.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/User.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/BaseScreenSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// The ID text is built from the number: person(12, "Kaori") gets the lirvaneId "id12", which its
// row then shows as "@id12".
Json person(std::int64_t id, const std::string& name, bool follow = false) {
    return {{"identifier", id},
            {"displayName", name},
            {"lirvaneId", "id" + std::to_string(id)},
            {"follow", follow},
            {"lirvaneUser", true}};
}

class SettingFriendSearchIDViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<SettingFriendSearchIDViewController> screen;
    // Read when a search request is answered, not when the routes are set up, so a test can change
    // it between two searches.
    Json found = Json::array();

    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        // The signed-in member is number 7, so a found person with identifier 7 is the member's
        // own row.
        accounttest::becomeMember(7);
        // A member's search goes to v1 and a device-only user's to v1r. Both give the same list,
        // so only the recorded path tells which one was used.
        service.route("POST", "/service/friends/findByDisplayName/v1",
                      [this](const RecordedRequest&) {
                          return CannedResponse::json({{"status", 1}, {"friends", found}});
                      });
        service.route("POST", "/service/friends/findByDisplayName/v1r",
                      [this](const RecordedRequest&) {
                          return CannedResponse::json({{"status", 1}, {"friends", found}});
                      });
        // The scenes have to be registered before the screen can be instantiated by its storyboard
        // name and identifier.
        FriendSearchScenes::registerScenes(FriendsPortAdapters::make());
        screen = BaseScreenSupport::instantiate<SettingFriendSearchIDViewController>(
            SettingFriendSearchIDViewController::kStoryboardName,
            SettingFriendSearchIDViewController::kStoryboardIdentifier);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use the screen without checking it again.
        ASSERT_TRUE(screen);
        showInTabs(screen);
        // Drops what was recorded while the screen opened, so that a test starts from an empty
        // record.
        kits::KitRecorder::shared().clear();
    }

    // Types the text and presses the keyboard's search key.
    void search(const std::string& text) {
        auto field = screen->idSearchBar()->searchField();
        field->becomeFirstResponder();
        // The field is reset first, otherwise a second search would append to the text of the one
        // before.
        field->setText(std::string());
        field->insertText(text);
        field->pressReturn();
    }
    // Compares the whole path, so counting ".../v1" leaves out requests to ".../v1r".
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    std::shared_ptr<SettingFriendDetailViewCell> row(long index) {
        auto table = screen->resultTableView();
        // Laid out first so that the lookup sees the rows of the latest results. The cast gives
        // null when there is no cell of this type at the index.
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
            table->cellForRowAtIndexPath({0, index}));
    }
    // The stamps of an event code.
    std::vector<uikittest::Stamp> stampsNamed(const std::string& code) {
        // Stamps are recorded under the event's action name, so the code is translated first; an
        // event without such a name is looked up by the code itself.
        const auto name = LRVLogEventCode::eventCode(code)->actionName().value_or(code);
        std::vector<uikittest::Stamp> named;
        for (auto& stamp : uikittest::stamps())
            if (stamp.name == name)
                named.push_back(stamp);
        return named;
    }
};

TEST_F(SettingFriendSearchIDViewControllerTest, OpensReadyToTypeWithItsTitleAndPlaceholder) {
    auto bar = screen->idSearchBar();
    EXPECT_EQ(screen->title(), "Search by ID");
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_TRUE(bar->showsCancelButton());
    EXPECT_EQ(bar->searchField()->keyboardAppearance(), ui::KeyboardAppearance::Dark);
    EXPECT_TRUE(screen->transNavi());
    // Editing (started at once) shows the typed text larger and drops the placeholder.
    EXPECT_EQ(bar->searchField()->font().pointSize(), 15);
    EXPECT_EQ(bar->placeholder(), std::nullopt);
}

TEST_F(SettingFriendSearchIDViewControllerTest, ASearchFillsRowsAndStampsItsHits) {
    // Four entries but three people: the plain string is skipped, so Kaori is row 0, the member's
    // own entry row 1 and Ren row 2.
    found = {person(12, "Kaori"), person(7, "Me"), "not a person", person(13, "Ren", true)};
    search("Ka ori");
    ASSERT_TRUE(runUntil([&] { return screen->searchResult().size() == 3; }));
    // The space inside the name is sent as it was typed.
    EXPECT_EQ(service.lastRequest()->formValue("displayName"), "Ka ori");
    auto hits = stampsNamed("2930");
    ASSERT_EQ(hits.size(), 1u);
    // "hit" says whether anybody was found, not how many: it is "1" for three people. The user_id
    // is that of the first person in the list.
    EXPECT_EQ(hits[0].attributes["hit"], "1");
    EXPECT_EQ(hits[0].attributes["user_id"], 12);
    EXPECT_FALSE(screen->idSearchBar()->isFirstResponder());
    EXPECT_EQ(row(0)->lirvaneID()->text(), "@id12");
    EXPECT_EQ(row(0)->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
    EXPECT_TRUE(row(1)->userBtn()->isHidden()) << "the member's own row";
    EXPECT_EQ(row(2)->userBtn()->titleForState(ui::ControlStateNormal), "Following");
    advance(3);
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "friends/id_search.png"));

    // Cancel clears the text and keeps the rows; emptied text clears them.
    screen->idSearchBar()->pressCancelButton();
    EXPECT_EQ(screen->idSearchBar()->text(), "");
    EXPECT_EQ(screen->searchResult().size(), 3u);
    auto field = screen->idSearchBar()->searchField();
    field->becomeFirstResponder();
    // Typing one character and deleting it empties the field by editing, and that is what clears
    // the rows. Cancel above emptied the text too, but left all three rows.
    field->insertText("x");
    field->deleteBackward();
    EXPECT_TRUE(screen->searchResult().empty());
    EXPECT_EQ(screen->resultTableView()->numberOfRowsInSection(0), 0);

    // Nobody found: the message and "hit" "0".
    found = Json::array();
    search("nobody");
    // Waits for the second stamp and not for the rows: the list is already empty, so its size
    // could not tell whether the answer has come.
    ASSERT_TRUE(runUntil([&] { return stampsNamed("2930").size() == 2; }));
    EXPECT_EQ(stampsNamed("2930")[1].attributes["hit"], "0");
    EXPECT_FALSE(stampsNamed("2930")[1].attributes.contains("user_id"));
    // The message for an empty result is shown in the progress overlay, so the overlay is still
    // visible after the answer.
    EXPECT_TRUE(ui::ProgressOverlay::isVisible());
    EXPECT_TRUE(screen->searchResult().empty());
}

TEST_F(SettingFriendSearchIDViewControllerTest, AnAnswerForAnotherMemberIsDropped) {
    found = {person(12, "Kaori")};
    search("Kaori");
    // The account changes from 7 to 8 while member 7's search is still under way.
    accounttest::becomeMember(8);
    // The request count shows that the search was really sent, and the overlay going away shows
    // that it is over. Without these waits the two checks for emptiness would pass before any
    // answer had come.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/friends/findByDisplayName/v1") == 1; }));
    advance(1);
    ASSERT_TRUE(runUntil([&] { return !ui::ProgressOverlay::isVisible(); }));
    EXPECT_TRUE(screen->searchResult().empty());
    EXPECT_TRUE(stampsNamed("2930").empty());
}

TEST_F(SettingFriendSearchIDViewControllerTest, AFollowChangesItsPersonOnlyFromTheAnswer) {
    found = {person(12, "Kaori"), person(13, "Ren")};
    search("a");
    ASSERT_TRUE(runUntil([&] { return screen->searchResult().size() == 2; }));
    // Held across the second search, which replaces the list. Index 0 is then "Other", so Kaori's
    // follow can only be checked through this pointer.
    auto kaori = screen->searchResult()[0];
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 1}}}}));
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    window->tap(centreOf(*row(0)->userBtn()));
    EXPECT_FALSE(kaori->isFollow()) << "nothing changes before the answer";
    // A new search before the answer: the answer still reaches its person, and nothing is
    // put back by index.
    found = {person(20, "Other")};
    search("o");
    // The search answer and the follow answer may come in either order, so the wait ends only when
    // the follow, the new list and the stamp are all there.
    ASSERT_TRUE(runUntil([&] {
        return kaori->isFollow() && screen->searchResult().size() == 1 &&
               !stampsNamed("2940").empty();
    }));
    EXPECT_EQ(screen->searchResult()[0]->displayName(), "Other");
    auto follow = stampsNamed("2940");
    // The stamp carries the text of the latest search, "o", and not the "a" that found Kaori,
    // while user_id still names the person whose button was tapped.
    EXPECT_EQ(follow[0].attributes["search_id"], "o");
    EXPECT_EQ(follow[0].attributes["user_id"], 12);

    // A failure leaves the row as it was.
    service.route("POST", "/service/follows/follow/v2",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.040"}}}}));
    window->tap(centreOf(*row(0)->userBtn()));
    // The first of the two requests was Kaori's follow. The count rises when the request reaches
    // the service, so some more time has to pass for the failure to be handled.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/follows/follow/v2") == 2; }));
    advance(1);
    EXPECT_FALSE(screen->searchResult()[0]->isFollow());
    EXPECT_EQ(row(0)->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
}

// A follow answered on another screen (the profile, the news, the popular tab) shows on the
// found person's row.
TEST_F(SettingFriendSearchIDViewControllerTest, AFollowMadeElsewhereShowsOnTheRow) {
    found = {person(12, "Kaori"), person(13, "Ren")};
    search("a");
    ASSERT_TRUE(runUntil([&] { return screen->searchResult().size() == 2; }));
    // Publishes straight to the shared hub, as a follow on another screen would arrive, without a
    // request from this screen.
    MemberRelationsHub::sharedHub().publish(
        {.identifier = 12, .follow = true, .block = std::nullopt, .followersCount = 5});
    // Checked without a wait: the person has changed by the time publish returns. The match is by
    // identifier, so Ren in row 1 keeps "Follow".
    EXPECT_TRUE(screen->searchResult()[0]->isFollow());
    EXPECT_EQ(row(0)->userBtn()->titleForState(ui::ControlStateNormal), "Following");
    EXPECT_EQ(row(1)->userBtn()->titleForState(ui::ControlStateNormal), "Follow");
}

TEST_F(SettingFriendSearchIDViewControllerTest, SearchFollowThenOpenTheProfile) {
    found = {person(12, "Kaori")};
    service.route(
        "POST", "/service/follows/follow/v2",
        CannedResponse::json({{"status", 1}, {"follows", {{"result", 1}, {"count", 1}}}}));
    service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
    // Answers the paths that have no route of their own, such as those the profile may ask for
    // when it opens.
    service.setFallback([](const RecordedRequest&) {
        return CannedResponse::json({{"status", 1}});
    });
    auto field = screen->idSearchBar()->searchField();
    window->tap(centreOf(*field));
    field->insertText("Kaori");
    field->pressReturn();
    ASSERT_TRUE(runUntil([&] { return find("Follow") != nullptr; }));
    // Found by its visible text. Only one person is listed, so there is one such button to hit.
    ASSERT_TRUE(tapOn("Follow"));
    ASSERT_TRUE(runUntil([&] { return find("Following") != nullptr; }));
    advance(3);
    // Has to happen before the name is tapped, since the tap needs the profile scene.
    ProfileScenes::registerScenes(ProfilePortAdapters::make());
    ASSERT_TRUE(tapOn("Kaori"));
    advance(1);
    // The cast gives null if another screen is on top, so the assertion below checks both that a
    // screen was opened and that it is the profile.
    auto profile =
        std::dynamic_pointer_cast<LRVProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->transNavi());
}

TEST_F(SettingFriendSearchIDViewControllerTest, ADeviceOnlyUserSearchesButRegistersToFollow) {
    // Replaces the member that SetUp signed in, and comes before the search because the account
    // decides the route.
    friendstest::becomeDeviceOnly();
    found = {person(12, "Kaori")};
    search("Kaori");
    ASSERT_TRUE(runUntil([&] { return screen->searchResult().size() == 1; }));
    // Read before the button is tapped, while the search is still the last request. The v1r
    // request carries no token at all.
    EXPECT_EQ(service.lastRequest()->path, "/service/friends/findByDisplayName/v1r");
    EXPECT_FALSE(service.lastRequest()->formValue("token"));
    window->tap(centreOf(*row(0)->userBtn()));
    // Gives a follow request time to be recorded, so that the count of zero means that none was
    // sent.
    advance(1);
    EXPECT_EQ(requestsTo("/service/follows/follow/v2"), 0u);
}

}  // namespace
