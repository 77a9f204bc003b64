/*
 * Drives the celebrity suggestions screen inside a registration flow, with the fixture's account
 * service answering its requests. A screen test sets up the candidates, refusals or saved
 * attributes first, because the list is requested as the flow opens. It then waits for the alert
 * that follows a loaded list, changes ticks through the cells and finishes. What it checks is the
 * chain behind the finish button: the usage stamp, the bulk follow, the incentive and the closing
 * of the flow, which adds one to a counter shared by the tests.
 */
#include "app/account/LRVCelebrityFollowViewController.h"

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/Celebrity.h"
#include "app/account/LRVCelebrityDataSource.h"
#include "app/account/LRVCelebrityTableViewCell.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;
using CelebrityScreen = LRVCelebrityFollowViewController;
using Flow = LRVRegistrationNavigationController;
using Text = std::optional<std::string>;

// Type 0 marks someone who is no friend: a list holding only such a candidate brings the alert
// without friends, while a type of 1 or 3 brings the other one.
Json candidate(const std::string& identifier, const std::string& name, int type = 0) {
    return Json{{"identifier", identifier}, {"displayName", name}, {"candidateType", type}};
}

class LRVCelebrityFollowViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    // The base has to run first, since it provides `accounts`. The new member is then made the
    // signed-in one, so the requests carry "token-" followed by the number kept in `me`.
    void SetUp() override {
        ScreenFixture::SetUp();
        me = accounts->addMember({.displayName = "Me"});
        accounttest::becomeMember(me);
    }
    // The suggestions as the first screen of a flow opened with `type`, loaded.
    std::shared_ptr<CelebrityScreen> openSuggestions(long type = 9) {
        // The completion counts into `closed` through `this`, so a test can tell a flow that is
        // still open (0) from one that has closed (1).
        auto flow = Flow::registrationNavigationControllerWithType(Flow::ViewTypeCelebrity);
        EXPECT_TRUE(Flow::showWithNavigationController(flow, root, type, [this] { ++closed; }));
        advance(0.31);
        auto screen = topScreen<CelebrityScreen>();
        // The alert comes up only after the candidates have been answered, so waiting for it is
        // what makes the list ready for the caller. A refused load shows no alert, which is why
        // the failed-load test opens its flow by hand.
        EXPECT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        return screen;
    }
    // Closes the suggestions' alert with its button.
    void confirmAlert() {
        // The half seconds let the alert come in before the tap and go away after it, so the next
        // tap meets the screen and not the alert. An ASSERT in here ends only this helper; the
        // calling test runs on.
        advance(0.5);
        ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
        advance(0.5);
    }
    // A row without a cell of this class gives null, and the callers dereference the result
    // directly, so `row` has to lie within the loaded list.
    std::shared_ptr<LRVCelebrityTableViewCell> cellAt(CelebrityScreen& screen, long row) {
        return std::dynamic_pointer_cast<LRVCelebrityTableViewCell>(
            screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRow(row, 0)));
    }
    // Collected anew on each call, so a call made after a retry includes the newer request.
    std::vector<testsupport::RecordedRequest> bulkFollows() const {
        return accounts->requestsTo("/follows/bulkFollow/v1");
    }

    // The service chooses this number in SetUp. The expected token, the `user_id` of the stamp and
    // the lookup of the member's follows are all built from it.
    std::int64_t me = 0;
    // Counted rather than flagged, so that a completion run twice would show as 2 and fail the
    // checks for 1.
    int closed = 0;
};

// Anything but a JSON object gives no model, while an empty object does give one. Inside an object
// the types are read loosely: the number 12 becomes the text "12", the text "2" becomes the number
// 2, and null counts as absent.
TEST_F(LRVCelebrityFollowViewControllerTest, TheModelReadsItsKeysLeniently) {
    EXPECT_EQ(Celebrity::initWithDictionary(Json::array()), nullptr);
    EXPECT_EQ(Celebrity::initWithDictionary(Json()), nullptr);
    auto full = Celebrity::initWithDictionary(Json{{"identifier", 12},
                                                   {"displayName", "Kai"},
                                                   {"iconFile", nullptr},
                                                   {"candidateType", "2"},
                                                   {"isSelected", true}});
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->identifier(), Text("12"));
    EXPECT_EQ(full->displayName(), Text("Kai"));
    EXPECT_EQ(full->iconFile(), std::nullopt);
    EXPECT_EQ(full->candidateType(), 2);
    // The friend mark follows from the candidate type: 2 makes a friend, and the empty object
    // below, which has no type, does not.
    EXPECT_TRUE(full->isFriend());
    EXPECT_TRUE(full->isSelected());
    EXPECT_FALSE(Celebrity::initWithDictionary(Json::object())->isFriend());
}

// Five entries go in and three come out. The plain text and the object without an identifier are
// dropped; Ben stays although his identifier is a number and his type is missing.
TEST_F(LRVCelebrityFollowViewControllerTest, CandidatesAreLoadedAllTickedInTheAnswersOrder) {
    accounts->setCandidates(Json::array(
        {candidate("21", "Ann"), "not an object", Json{{"displayName", "No identifier"}},
         Json{{"identifier", 22}, {"displayName", "Ben"}}, candidate("23", "Cy")}));
    auto screen = openSuggestions();
    // The asterisk stands for the rest of the path, which varies with the member's token; the
    // exact path is compared below.
    auto requests = accounts->requestsTo("/follows/getCandidateList/v1/*");
    // An ASSERT, because the next check indexes the first request and must not run on an empty
    // list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, accounts->prefix() + "/follows/getCandidateList/v1/token-" +
                                    std::to_string(me) + "/iOS7.100000");
    const auto& list = screen->dataSource()->celebrityList();
    ASSERT_EQ(list.size(), 3u);
    std::vector<std::string> ids;
    for (const auto& celebrity : list) {
        ids.push_back(celebrity->identifier().value_or(""));
        EXPECT_TRUE(celebrity->isSelected());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"21", "22", "23"}));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(screen->title(), Text(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_USERFOLLOW")));
    EXPECT_FALSE(shownFlow()->isNavigationBarHidden());
}

// One friend is enough for the friends' message. The answer need not be a proper list: an empty
// one, and an object in place of a list, both count as loaded without friends and still bring the
// alert.
TEST_F(LRVCelebrityFollowViewControllerTest, TheAlertSaysWhetherFriendsAreAmongThem) {
    struct Case {
        Json candidates;
        const char* message;
    };
    // The second row gives the type as the text "3", so the choice of message has to rest on the
    // type as the model reads it, not on the raw JSON.
    const Case cases[] = {
        {Json::array({candidate("1", "A"), candidate("2", "B", 1)}),
         "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_WITHFRIENDS"},
        {Json::array({candidate("1", "A"), Json{{"identifier", "2"}, {"candidateType", "3"}}}),
         "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_WITHFRIENDS"},
        {Json::array({candidate("1", "A")}), "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_NOFRIENDS"},
        {Json::array(), "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_NOFRIENDS"},
        {Json{{"1", "not a list"}}, "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_NOFRIENDS"},
    };
    for (const Case& c : cases) {
        accounts->setCandidates(c.candidates);
        auto screen = openSuggestions(16);
        EXPECT_EQ(alertMessage(), localizedString(c.message)) << c.candidates.dump();
        confirmAlert();
        // Each round presents a flow of its own, so the previous one is dismissed and given time
        // to leave before the next is shown.
        Flow::dismiss();
        advance(0.5);
    }
    // One stamp for each of the five rounds, carrying the type given at opening, 16. With no
    // download source saved, `user_source` is the number 0 and not a text.
    auto stamps = stampsOf("1380");
    ASSERT_EQ(stamps.size(), 5u);
    EXPECT_EQ(stamps[0].attributes,
              (Json{{"view_type", 16}, {"user_source", 0}, {"user_source_url", ""}}));
}

TEST_F(LRVCelebrityFollowViewControllerTest, FinishFollowsTheTickedInListOrderAndClosesTheFlow) {
    // Saved before the flow opens, because the 1380 stamp already carries the source: the
    // celebrity's "77" takes the place of the 0 seen without one.
    auto attributes = LRVUserLogAttribute::createInstance();
    attributes.setDownloadFromCelebrityId("77");
    attributes.setDownloadFromURL("https://lirvane.test/dl?c=77");
    attributes.save();
    accounts->setCandidates(
        Json::array({candidate("31", "Ann"), candidate("32", "Ben"), candidate("33", "Cy")}));
    auto screen = openSuggestions(9);
    confirmAlert();
    EXPECT_EQ(stampsOf("1380")[0].attributes,
              (Json{{"view_type", 9},
                    {"user_source", "77"},
                    {"user_source_url", "https://lirvane.test/dl?c=77"}}));
    // Untick Ben by his box.
    ASSERT_TRUE(tapOn("Follow Ben"));
    // Row 1 is Ben: rows count from 0 in the order of the answer.
    EXPECT_FALSE(cellAt(*screen, 1)->follow());
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // While the follow request is out the button is disabled, so an impatient second tap cannot
    // finish twice.
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    EXPECT_EQ(overlayState(), "busy");
    // The stamp exists before the answer does. It records those left out, not those followed: of
    // 31, 32 and 33 only 32 was unticked, hence a count of 1 and the id "32".
    auto finish = stampsOf("1400");
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0].attributes, (Json{{"view_type", 9},
                                          {"unfollow_count", 1},
                                          {"unfollow_id", "32"},
                                          {"user_source", "77"},
                                          {"user_source_url", "https://lirvane.test/dl?c=77"}}));
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    ASSERT_EQ(bulkFollows().size(), 1u);
    // The ticked ids go out in one request, joined by commas in list order: 31, 32, 33 without 32
    // gives "31,33".
    EXPECT_EQ(bulkFollows()[0].formValue("userIdentifiers"), Text("31,33"));
    EXPECT_EQ(bulkFollows()[0].formValue("token"), Text("token-" + std::to_string(me)));
    EXPECT_EQ(accounts->member(me)->follows, (std::vector<std::string>{"31", "33"}));
    // The incentive is asked for on the way to closing, so it is already recorded once `closed` is
    // 1. If there were none, at(0) would throw and fail the test.
    EXPECT_EQ(accounts->requestsTo("/incentive/add/v1").at(0).formValue("incentiveIdentifier"),
              Text("8"));
    ASSERT_EQ(stampsOf("4580").size(), 1u);
    EXPECT_EQ(stampsOf("4580")[0].attributes, (Json{{"user_id", me}}));
    EXPECT_EQ(overlayState(), "hidden");
    // The clock has to move on before the 6580 stamp is looked for; it carries the type the flow
    // was opened with.
    advance(0.31);
    ASSERT_EQ(stampsOf("6580").size(), 1u);
    EXPECT_EQ(stampsOf("6580")[0].attributes, (Json{{"view_type", 9}}));
}

TEST_F(LRVCelebrityFollowViewControllerTest, UntickingEveryoneFollowsNobodyAndStillCloses) {
    accounts->setCandidates(Json::array({candidate("41", "Ann"), candidate("42", "Ben")}));
    auto screen = openSuggestions(0);
    confirmAlert();
    ASSERT_TRUE(tapOn("Follow Ann"));
    ASSERT_TRUE(tapOn("Follow Ben"));
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // Checked right after the tap with no waiting: with no id left there is nothing to send, so
    // the closing depends on no answer.
    EXPECT_EQ(closed, 1) << "at once, without a request";
    EXPECT_TRUE(bulkFollows().empty());
    // Without a saved source this stamp gives an empty text, where the 1380 stamp gives the number
    // 0. The unticked ids are listed in row order.
    EXPECT_EQ(stampsOf("1400")[0].attributes, (Json{{"view_type", 0},
                                                    {"unfollow_count", 2},
                                                    {"unfollow_id", "41,42"},
                                                    {"user_source", ""},
                                                    {"user_source_url", ""}}));
    EXPECT_TRUE(stampsOf("4580").empty());
}

// One row of the table: whether incentive 8 has been obtained beforehand and whether the service
// refuses it, then how many grant requests and how many 4580 stamps the finish should leave.
struct FollowIncentiveCase {
    bool complete;
    bool refused;
    std::size_t grants;
    std::size_t stamps;
};

class FollowIncentiveTest : public LRVCelebrityFollowViewControllerTest,
                            public ::testing::WithParamInterface<FollowIncentiveCase> {};

TEST_P(FollowIncentiveTest, TheFollowIncentiveOnlyWhileIncompleteAndOnlyIfGranted) {
    const FollowIncentiveCase& c = GetParam();
    accounts->setCandidates(Json::array({candidate("51", "Ann")}));
    // The incentive is made complete by obtaining it through the manager itself. `reported` is
    // captured by reference, so the wait has to see the answer before this block ends.
    if (c.complete) {
        bool reported = false;
        IncentiveDataManager::sharedManager().permitIncentive(
            8, [&reported](int, int) { reported = true; });
        ASSERT_TRUE(waitFor([&] { return reported; }));
        // Drops the grant request just made, which would otherwise be counted as the screen's own
        // and turn the expected 0 into 1.
        service->clearRequests();
    }
    // Refused before the flow opens, so the refusal is in place when the finish asks for the
    // grant.
    if (c.refused)
        accounts->refuse("/incentive/add/v1", "err.018");
    auto screen = openSuggestions();
    confirmAlert();
    screen->tapFinishButton(screen->finishButton());
    // The flow closes after the grant's answer.
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_EQ(accounts->requestsTo("/incentive/add/v1").size(), c.grants);
    EXPECT_EQ(stampsOf("4580").size(), c.stamps);
}

// A refused grant is still one request but leaves no stamp (1, 0), and a completed incentive is
// not asked for again (0, 0). In all three rows the flow closes, so the incentive never holds the
// user back.
INSTANTIATE_TEST_SUITE_P(Table, FollowIncentiveTest,
                         ::testing::Values(FollowIncentiveCase{false, false, 1, 1},
                                           FollowIncentiveCase{false, true, 1, 0},
                                           FollowIncentiveCase{true, false, 0, 0}));

TEST_F(LRVCelebrityFollowViewControllerTest, AFailedFinishKeepsTheTicksAndLetsTheUserTryAgain) {
    accounts->setCandidates(Json::array({candidate("61", "Ann"), candidate("62", "Ben")}));
    accounts->refuse("/follows/bulkFollow/v1", "err.040");
    auto screen = openSuggestions();
    confirmAlert();
    ASSERT_TRUE(tapOn("Follow Ann"));
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // rfind with position 0 matches only at the start, so this waits for an error state whatever
    // its message.
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    EXPECT_EQ(overlayState(), "error: " + localizedString("ERROR_MESSAGE_040"));
    EXPECT_TRUE(screen->finishButton()->isEnabled());
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(cellAt(*screen, 0)->follow());
    EXPECT_TRUE(cellAt(*screen, 1)->follow());

    // The refusal is lifted and the error given 5 seconds to pass, so the second tap is answered
    // normally.
    accounts->lift("/follows/bulkFollow/v1");
    advance(5);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    // The latest request is the retry. It holds only "62", which shows that Ann's untick outlived
    // the failure.
    EXPECT_EQ(bulkFollows().back().formValue("userIdentifiers"), Text("62"));
}

TEST_F(LRVCelebrityFollowViewControllerTest, AFailedLoadShowsTheMessageAndTheFinishStillCloses) {
    accounts->refuse("/follows/getCandidateList/v1/", "err.1");
    auto flow = Flow::registrationNavigationControllerWithType(Flow::ViewTypeCelebrity);
    ASSERT_TRUE(Flow::showWithNavigationController(flow, root, 10, [this] { ++closed; }));
    advance(0.31);
    ASSERT_TRUE(waitFor([] { return overlayState().rfind("error", 0) == 0; }));
    // The code err.1 gives the general server message with its number in full-width brackets,
    // where err.040 above gives a message of its own.
    EXPECT_EQ(overlayState(), "error: Server error.（1）");
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    auto screen = topScreen<CelebrityScreen>();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    advance(5);
    // With no rows there is nobody to follow, so the finish closes at once, as it does when
    // everyone is unticked.
    screen->tapFinishButton(screen->finishButton());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(bulkFollows().empty());
}

// A member without an icon, or with one that is no web address, shows the member's picture
// that every list of members shows in its place.
TEST_F(LRVCelebrityFollowViewControllerTest, IconsAreLoadedMaskedAndOnlyFromTheWeb) {
    const std::string annIcon =
        serveIcon("/storage/icons/ann.png", graphics::Color::rgb255(200, 60, 60));
    accounts->setCandidates(Json::array(
        {Json{{"identifier", "71"}, {"displayName", "Ann"}, {"iconFile", annIcon}},
         Json{{"identifier", "72"}, {"displayName", "Ben"}, {"iconFile", "file:///etc/passwd"}},
         Json{{"identifier", "73"}, {"displayName", "Cai"}}}));
    auto screen = openSuggestions();
    const graphics::Image placeholder = ImageMask::defaultUserIcon("sns_usericon_mask.png");
    // Without this check two empty images would compare equal below and the placeholder checks
    // would prove nothing.
    ASSERT_FALSE(placeholder.empty());
    // The icon arrives some time after the rows, so the cell is asked for again on each try until
    // its image is neither empty nor the placeholder.
    ASSERT_TRUE(waitFor([&] {
        const auto& shown = cellAt(*screen, 0)->accountIcon()->image();
        return !shown.empty() && !(shown == placeholder);
    }));
    const auto& icon = cellAt(*screen, 0)->accountIcon()->image();
    // Round: the corner is transparent, the middle the picture's red.
    EXPECT_EQ(icon.pixel(0, 0)[3], 0);
    // A pixel is four bytes, red first and opacity last. The bounds leave room for scaling and
    // masking: the served red of 200 must stay above 150 and the green of 60 below 100.
    const std::uint8_t* middle = icon.pixel(icon.width() / 2, icon.height() / 2);
    EXPECT_GT(middle[3], 200);
    EXPECT_GT(middle[0], 150);
    EXPECT_LT(middle[1], 100);
    EXPECT_TRUE(cellAt(*screen, 1)->accountIcon()->image() == placeholder);
    EXPECT_TRUE(cellAt(*screen, 2)->accountIcon()->image() == placeholder);
    for (const auto& request : service->requests())
        EXPECT_EQ(request.path.find("passwd"), std::string::npos);
}

}  // namespace
