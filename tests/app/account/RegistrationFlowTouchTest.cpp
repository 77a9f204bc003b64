// Whole ways through the registration flow, by touches and typing alone.

#include <gtest/gtest.h>

#include "AccountScreensTestSupport.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVWelcomeViewController.h"
#include "platform/foundation/Localization.h"

namespace {

using foundation::localizedString;

// Follows the registration flow from the welcome card to its end in three ways: a nickname sign-up
// with suggestions, a log-in to an existing account, and closing without either. Each test passes
// showWelcome a reason and a counter, and the counter must reach one when the flow ends. Time is
// advanced between steps because screens and alerts come and go with animations. The account, the
// stored members and the stamps are checked at the end.
class RegistrationFlowTouchTest : public accountscreens::ScreenFixture {};

TEST_F(RegistrationFlowTouchTest, NicknameSignUpThenSuggestionsUntickAndFinish) {
    accounts->setCandidates(Json::array({
        Json{{"identifier", "901"}, {"displayName", "Hana"}, {"candidateType", 1}},
        Json{{"identifier", "902"}, {"displayName", "Kenji"}, {"candidateType", 0}},
        Json{{"identifier", "903"}, {"displayName", "Mia"}, {"candidateType", 0}},
    }));
    int closed = 0;
    showWelcome(14, &closed);
    ASSERT_TRUE(typeInto("Nickname", "Yuki"));
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    EXPECT_NE(topScreen<LRVCelebrityFollowViewController>(), nullptr);
    // The alert covers the suggestions, so it is closed first and given a second to go before a
    // row is touched.
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    advance(1);
    // Suggestions start ticked, so this tap takes Kenji out: of 901, 902 and 903 only 901 and 903
    // are followed.
    ASSERT_TRUE(tapOn("Follow Kenji"));
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    advance(1);
    EXPECT_EQ(shownFlow(), nullptr);
    EXPECT_TRUE(account().isSNSUser());
    EXPECT_EQ(account().SNSDisplayName(), std::optional<std::string>("Yuki"));
    auto members = accounts->members();
    // The size is asserted before the first member is read, as indexing an empty list would be
    // undefined.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].follows, (std::vector<std::string>{"901", "903"}));
    // The sign-up's stamps carry the flow's reason; the suggestions, reached by segue, 0.
    EXPECT_EQ(stampsOf("6530")[0].attributes["view_type"], 14);
    EXPECT_EQ(stampsOf("1400")[0].attributes["view_type"], 0);
    EXPECT_EQ(stampsOf("6580")[0].attributes, (Json{{"view_type", 14}}));
}

TEST_F(RegistrationFlowTouchTest, WelcomeToLoginAndInWithTheReturnKey) {
    std::int64_t member =
        accounts->addMember({.displayName = "Rin", .login = "rin_public", .password = "password1"});
    int closed = 0;
    showWelcome(16, &closed);
    ASSERT_TRUE(tapOn(localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    advance(1.1);
    ASSERT_NE(topScreen<LRVEmailLoginViewController>(), nullptr);
    ASSERT_TRUE(typeInto("Public ID or e-mail address", "rin_public"));
    // Return in the ID field moves on to the password, so the text that follows is inserted
    // without touching a field; the second Return logs in.
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(ui::Keyboard::shared().insertText("password1"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_EQ(account().SNSIdentifier(), member);
    advance(1);
    EXPECT_EQ(shownFlow(), nullptr);
    EXPECT_EQ(stampsOf("6580")[0].attributes, (Json{{"view_type", 16}}));
}

TEST_F(RegistrationFlowTouchTest, ClosingWithoutSigningUp) {
    int closed = 0;
    showWelcome(19, &closed);
    // A point above the card, on the dimmed screen, where a touch closes the flow.
    window->tap({160, 20});
    advance(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(shownFlow(), nullptr);
    EXPECT_TRUE(account().isROMUser());
    EXPECT_EQ(stampsOf("6551").size(), 1u);
    // A new flow may be opened once the last has gone.
    EXPECT_TRUE(LRVRegistrationNavigationController::showFromViewController(root, 19, nullptr));
    // The reopened flow is given time to finish appearing before the test ends.
    advance(1);
}

}  // namespace
