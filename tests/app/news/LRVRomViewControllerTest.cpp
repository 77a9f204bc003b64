// The read-only entry screens in their tabs: stamps before anything else, the flows they
// open over the tab bar and with which view types, the nickname rules, and the way back to
// the member's tab.

#include <gtest/gtest.h>

#include "app/account/AccountScreensTestSupport.h"
#include "app/account/LRVCelebrityFollowViewController.h"
#include "app/account/LRVEmailLoginViewController.h"
#include "app/account/LRVTermOfUseViewController.h"
#include "app/news/NotificationRomViewController.h"
#include "app/news/TimelineRomViewController.h"
#include "app/shell/NewsPortAdapters.h"
#include "app/uikit/GuidancePopupView.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/TabBarController.h"

namespace {

using foundation::localizedString;
using Flow = LRVRegistrationNavigationController;

// Puts a placeholder screen where a member's tab would show it, one level above the tab's root.
// Each call of place() builds a new tab bar and overwrites the three members below, so tests
// compare against the controllers of the latest call.
class LRVRomViewControllerTest : public accountscreens::ScreenFixture {
  protected:
    // A tab bar whose first tab's stack holds its root and the placeholder.
    template <class Placeholder>
    std::shared_ptr<Placeholder> place() {
        tabRoot = std::make_shared<ui::ViewController>();
        tabRoot->setTitle(std::string("member tab"));
        stack = std::make_shared<ui::NavigationController>(tabRoot);
        tabBar = std::make_shared<ui::TabBarController>();
        tabBar->setViewControllers({stack}, false);
        window->setRootViewController(tabBar);
        auto placeholder =
            std::make_shared<Placeholder>(NewsPortAdapters::make(), AccountPortAdapters::make());
        // The screen is made in code and not loaded from a nib, so the wake-up call has to be made
        // by hand, before the push brings the view on screen.
        placeholder->awakeFromNib();
        stack->pushViewController(placeholder, false);
        advance(1);
        return placeholder;
    }
    std::shared_ptr<LRVRomViewController> placeAny(bool news) {
        if (news)
            return place<NotificationRomViewController>();
        return place<TimelineRomViewController>();
    }
    // Works with or without an alert on screen, and moves the clock on either way so that a
    // closing alert is gone before the next step.
    void dismissPopups() {
        if (auto alert = KVTCustomAlertView::currentAlertView())
            alert->dismiss();
        advance(1);
    }

    std::shared_ptr<ui::ViewController> tabRoot;
    std::shared_ptr<ui::NavigationController> stack;
    std::shared_ptr<ui::TabBarController> tabBar;
};

// What differs between the two placeholders. The stamps are listed by meaning and not in the order
// the test triggers them: it checks index 0 first, then 4, 2, 3 and 1.
struct PlaceholderCase {
    const char* name;
    bool news;
    long viewType;
    const char* reason;
    const char* stamps[5];  // appeared, mail login, Facebook, Twitter, nickname
};

TEST_F(LRVRomViewControllerTest, EachTapIsStampedBeforeAnythingElse) {
    const PlaceholderCase cases[] = {
        {"news",
         true,
         10,
         "ROM_NOTICATION_DESCRIPTION",
         {"180010", "180020", "180030", "180040", "180050"}},
        {"timeline",
         false,
         9,
         "ROM_HOME_DESCRIPTION",
         {"160010", "160020", "160030", "160040", "160050"}},
    };
    // The two screens share no stamp code, so expecting exactly one stamp per code still holds in
    // the second round, when the stamps of the first are already recorded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = placeAny(c.news);
        EXPECT_EQ(screen->previousViewType(), c.viewType);
        EXPECT_FALSE(screen->canBack());
        EXPECT_EQ(screen->descriptionLabel()->text(), std::optional(localizedString(c.reason)));
        EXPECT_EQ(stampsOf(c.stamps[0]).size(), 1u);
        // The keyboard is open at once for the nickname.
        EXPECT_TRUE(screen->nicknameTextField()->isFirstResponder());
        // An empty nickname: the stamp, then the pop-up, nothing sent.
        screen->tapLirvaneLoginButton(screen->lirvaneBtn());
        EXPECT_EQ(stampsOf(c.stamps[4]).size(), 1u);
        EXPECT_TRUE(accounts->requestsTo("/accounts/signup/v1").empty());
        // A too-long nickname on a social button: the stamp, then the alert.
        screen->nicknameTextField()->setText(std::string(16, 'n'));
        screen->tapFacebookSignup(screen->facebookBtn());
        EXPECT_EQ(stampsOf(c.stamps[2]).size(), 1u);
        EXPECT_EQ(alertMessage(), localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
        dismissPopups();
        // The field still holds the sixteen letters from the Facebook step, so this tap is stopped
        // by the same length rule and no sign-up begins.
        screen->tapTwitterSignup(screen->twitterBtn());
        EXPECT_EQ(stampsOf(c.stamps[3]).size(), 1u);
        dismissPopups();
        // Neither refused social tap may leave the progress overlay showing.
        EXPECT_EQ(overlayState(), "hidden");
        // Mail login needs no nickname and really opens a flow, so it comes last and the flow is
        // closed before the next screen is placed.
        screen->tapMailLoginButton(nullptr);
        EXPECT_EQ(stampsOf(c.stamps[1]).size(), 1u);
        advance(1);
        Flow::dismiss();
        advance(1);
    }
}

TEST_F(LRVRomViewControllerTest, FlowsOpenOverTheTabBarWithTheirViewTypes) {
    struct Case {
        const char* name;
        bool news;
        bool terms;
        long viewType;
    };
    // The view type depends on the link as well as on the screen. The news screen's login link
    // passes 9, as the timeline's does, while its terms link passes the screen's own 10.
    const Case cases[] = {
        {"news login", true, false, 9},
        {"timeline login", false, false, 9},
        {"news terms", true, true, 10},
        {"timeline terms", false, true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = placeAny(c.news);
        auto& label = c.terms ? *screen->termOfUseLabel() : *screen->loginLabel();
        // Both labels get the same link text "x", so the label alone decides which flow opens. The
        // answer is false because the screen deals with the tap itself and the label has nothing
        // left to follow.
        EXPECT_FALSE(screen->linkLabelShouldFollowLink(label, "x"));
        advance(0.31);
        auto flow = shownFlow();
        ASSERT_NE(flow, nullptr);
        // The parent is the tab bar controller and not the tab's stack, so the flow covers the tab
        // bar too and the stack stays as it was.
        EXPECT_EQ(flow->parentViewController(), tabBar);
        EXPECT_EQ(flow->previousViewType(), c.viewType);
        auto first = std::dynamic_pointer_cast<LRVSNSViewController>(flow->topViewController());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->transitionType(), LRVSNSViewController::TransitionTypeCustom);
        if (c.terms)
            EXPECT_NE(std::dynamic_pointer_cast<LRVTermOfUseViewController>(first), nullptr);
        else
            EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
        // Back closes the flow and gives the screen its touches again; it stays.
        ASSERT_TRUE(tapOn("Back"));
        advance(1);
        EXPECT_EQ(shownFlow(), nullptr);
        // Checked for the terms cases as well, although only the login cases are expected to
        // switch the touches off while the flow is up.
        EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
        EXPECT_EQ(stack->topViewController(), screen);
    }
}

// Opening a flow switches the screen's touches off, and closing it switches them on again. When
// the flow is refused there is no closing to wait for, so the tap itself must leave the touches
// on; hence no advance() before the check.
TEST_F(LRVRomViewControllerTest, ARefusedFlowGivesTheTouchesBackAtOnce) {
    auto screen = place<TimelineRomViewController>();
    // Another flow is on screen.
    ASSERT_TRUE(Flow::showFromViewController(tabBar, 7, nullptr));
    screen->tapMailLoginButton(nullptr);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    // The flow opened first is still the one shown, with its welcome screen on top and no login
    // screen pushed onto it.
    EXPECT_NE(std::dynamic_pointer_cast<LRVWelcomeViewController>(shownFlow()->topViewController()),
              nullptr);
}

TEST_F(LRVRomViewControllerTest, NicknameRules) {
    auto screen = place<TimelineRomViewController>();
    // Fifteen characters is the longest nickname allowed; adding "p" makes sixteen, the shortest
    // one refused.
    const std::string fifteen = "abcdefghijklmno";
    std::string emoji;
    for (int i = 0; i < 15; ++i)
        emoji += "😀";
    // Too long: the alert with a plain OK, nothing sent.
    screen->nicknameTextField()->setText(fifteen + "p");
    screen->tapLirvaneLoginButton(screen->lirvaneBtn());
    EXPECT_EQ(alertMessage(), localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
    dismissPopups();
    // Spaces only count as empty.
    screen->nicknameTextField()->setText(std::string("   "));
    screen->tapLirvaneLoginButton(screen->lirvaneBtn());
    // Blank input is not reported through the alert used for long names. The field keeps the focus
    // so that typing can go on.
    EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
    EXPECT_TRUE(screen->nicknameTextField()->isFirstResponder());
    EXPECT_TRUE(accounts->requestsTo("/accounts/signup/v1").empty());
    // Fifteen emoji are fifteen characters, trimmed.
    screen->nicknameTextField()->setText(" " + emoji + " ");
    // Each emoji takes 4 bytes in UTF-8 and 2 units in UTF-16, so this name is 60 bytes or 30
    // units long and passes only if whole characters are counted. With its two spaces it has 17
    // characters, so trimming must also come before the length check.
    screen->tapLirvaneLoginButton(screen->lirvaneBtn());
    ASSERT_TRUE(waitFor([&] { return !accounts->requestsTo("/accounts/signup/v1").empty(); }));
    // The name is sent without the outer spaces.
    EXPECT_EQ(accounts->requestsTo("/accounts/signup/v1")[0].formValue("displayName"),
              std::optional(emoji));
    // The sign-up ends here, with the flow it opens closed, rather than while the window
    // is taken down.
    ASSERT_TRUE(waitFor([&] { return account().isSNSUser() && shownFlow() != nullptr; }));
    Flow::dismiss();
    advance(1);
}

TEST_F(LRVRomViewControllerTest, ANicknameSignUpLeadsThroughTheSuggestionsToTheMembersTab) {
    // The suggestion has to be in place before the sign-up, because the screen that follows offers
    // it and the last check expects exactly this identifier to be followed.
    accounts->setCandidates(Json::array({Json{{"identifier", "901"}, {"displayName", "Hana"}}}));
    auto screen = place<NotificationRomViewController>();
    ASSERT_TRUE(typeInto("Nickname", "Yuki"));
    ASSERT_TRUE(tapOn(*screen, localizedString("ROM_HOME_BUTTON_TITLE_LIRVANE")));
    EXPECT_EQ(stampsOf("180050").size(), 1u);
    // The sign-up runs through the account service, so each stage is waited for: first the account
    // becomes a member, then the stamp of the next screen arrives.
    ASSERT_TRUE(waitFor([&] { return account().isSNSUser(); }));
    ASSERT_TRUE(waitFor([&] { return !stampsOf("4570").empty(); }));
    EXPECT_EQ(overlayState(), "hidden");
    advance(0.31);
    auto flow = shownFlow();
    ASSERT_NE(flow, nullptr);
    // The nickname sign-up passes the news screen's own type 10, unlike that screen's login link,
    // which passes 9.
    EXPECT_EQ(flow->previousViewType(), 10);
    ASSERT_NE(topScreen<LRVCelebrityFollowViewController>(), nullptr);
    ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT")));
    advance(1);
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON")));
    // Finishing the flow also removes the placeholder from the tab's stack, which leaves the root.
    // The flow may still be closing at that moment, so its absence is checked only after the clock
    // has moved on.
    ASSERT_TRUE(waitFor([&] { return stack->topViewController() == tabRoot; }));
    advance(1);
    EXPECT_EQ(shownFlow(), nullptr);
    EXPECT_EQ(stack->topViewController(), tabRoot);
    // The new account is the service's first member, and the bulk follow must have reached the
    // service, not just the screen.
    EXPECT_EQ(accounts->members().at(0).follows, std::vector<std::string>{"901"});
}

TEST_F(LRVRomViewControllerTest, AMailLoginAsAMemberPopsToTheTab) {
    // The account exists beforehand, so this is a login to a finished membership and no
    // suggestions come in between.
    accounts->addMember({.displayName = "Rin", .login = "rin_public", .password = "password1"});
    auto screen = place<TimelineRomViewController>();
    ASSERT_TRUE(tapOn(*screen, localizedString("WELCOME_NEW_SIGNUP_WITH_LOGIN_LABEL_NEW")));
    advance(0.31);
    auto login = topScreen<LRVEmailLoginViewController>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(shownFlow()->previousViewType(), 9);
    login->emailAddressTextField()->setText(std::string("rin_public"));
    login->passwordTextField()->setText(std::string("password1"));
    login->tapLoginButton(login->loginButton());
    // A successful login takes the placeholder off the stack, whereas Back leaves it there.
    ASSERT_TRUE(waitFor([&] { return stack->topViewController() == tabRoot; }));
    advance(1);
    EXPECT_EQ(shownFlow(), nullptr);
    EXPECT_TRUE(account().isSNSUser());
    EXPECT_EQ(stack->topViewController(), tabRoot);
    // The screen has left the stack, but the local pointer keeps it alive, so its touches can
    // still be checked.
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
}

TEST_F(LRVRomViewControllerTest, TheTimelinePlaceholderAsksForTheLightStatusBar) {
    // The returned screen is not needed; the navigation stack keeps it alive for the checks.
    place<TimelineRomViewController>();
    EXPECT_EQ(ui::Application::sharedApplication().statusBarStyle(),
              ui::StatusBarStyle::LightContent);
    EXPECT_TRUE(stack->isNavigationBarHidden());
}

TEST_F(LRVRomViewControllerTest, TheKeyboardComesUpAtOnceWithTheNicknameFieldInSight) {
    for (bool news : {true, false}) {
        SCOPED_TRACE(news ? "news" : "timeline");
        auto screen = placeAny(news);
        auto& keyboard = ui::Keyboard::shared();
        advance(1);
        ASSERT_TRUE(keyboard.isVisible());
        auto field = screen->nicknameTextField();
        const ui::Rect bounds = field->bounds();
        // With no target view the point is given in window coordinates, the same space as the
        // keyboard's frame, so the two can be compared.
        const ui::Point bottom =
            field->convertPointToView(ui::Point{bounds.x(), bounds.maxY()}, nullptr);
        // The field's lower edge may touch the keyboard's top edge but not lie below it.
        EXPECT_LE(bottom.y, keyboard.frame().y());
        // Typing goes into the field; return with text lowers the keyboard.
        ASSERT_TRUE(keyboard.insertText("Mio"));
        EXPECT_EQ(field->text(), "Mio");
        ASSERT_TRUE(keyboard.pressReturn());
        advance(1);
        EXPECT_FALSE(keyboard.isVisible());
        // A touch on the field brings it up again, a tap beside the field lowers it.
        window->tap(centreOf(*field));
        advance(1);
        ASSERT_TRUE(keyboard.isVisible());
        // Four points left of and twenty above the field's corner is outside its bounds, so the
        // tap lands on what lies around the field.
        const ui::Point beside =
            field->convertPointToView(ui::Point{bounds.x() - 4, bounds.y() - 20}, nullptr);
        window->tap(beside);
        advance(1);
        EXPECT_FALSE(keyboard.isVisible());
    }
}

}  // namespace
