// The phone verification screens: number entry with its pickers, code entry, voice call,
// and the way back to the find-friends menu.

#include <gtest/gtest.h>

#include "FriendsTestSupport.h"
#include "app/friends/AuthenticationSMSSendViewController.h"
#include "app/friends/AuthenticationSMSViewController.h"
#include "app/friends/AuthenticationTelViewController.h"
#include "app/friends/FriendSearchScenes.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/SelectCarrierTableViewController.h"
#include "app/friends/SelectNationTableViewController.h"
#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendViewController.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/shell/FriendsPortAdapters.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Digest.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// A local Japanese number with its leading 0. Requests carry it as "+819012345678", the 0 replaced
// by +81, while the stored and uploaded digests are taken over this local form.
constexpr const char* kNumber = "09012345678";

class PhoneVerificationScreensTest : public timelinetest::ScreenFixture {
  protected:
    testsupport::StandInService service;
    // Sits at index 1 of the navigation stack, between the root and the number entry, so a test
    // can tell a return to the opener from a return to the root.
    std::shared_ptr<ui::ViewController> opener = std::make_shared<ui::ViewController>();
    // The verification service's answers, by path.
    Json sendAnswer = {{"status", "1"}, {"authKey", "key-1"}};
    // The verification answers carry their status as the text "1" or "0", while the incentive
    // answer uses a number. Keep the types when changing one.
    Json authAnswer = {{"status", "1"}};
    // HTTP status sent with authAnswer. The two are set together, because the screen treats a 500
    // and a 400 with an error code differently.
    int authStatus = 200;
    Json ivrAnswer = {{"status", "1"}, {"number", "+81120000000"}};
    Json ivrAuthAnswer = {{"status", "1"}};
    Json incentiveAnswer = {{"status", 1}};

    // The base fixture is set up first, then the service, the account and the routes, and the
    // scenes last. Tests override single settings afterwards and before they open a screen.
    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        // A carrier other than au, so that by default the number entry takes the SMS route. Tests
        // of the voice route set "KDDI" before calling openEntry.
        foundation::Config::shared().set("device.carrierName", "NTT docomo");
        // The handler captures the fixture and builds its response per request, so assigning
        // sendAnswer later in a test takes effect without a new route.
        service.route("POST", "/verification/sms/send",
                      [this](const RecordedRequest&) { return CannedResponse::json(sendAnswer); });
        service.route("POST", "/verification/sms/auth", [this](const RecordedRequest&) {
            return CannedResponse::json(authAnswer, authStatus);
        });
        service.route("GET", "/verification/ivr/number",
                      [this](const RecordedRequest&) { return CannedResponse::json(ivrAnswer); });
        service.route("POST", "/verification/ivr/auth", [this](const RecordedRequest&) {
            return CannedResponse::json(ivrAuthAnswer);
        });
        service.route("POST", "/service/incentive/add/v1", [this](const RecordedRequest&) {
            return CannedResponse::json(incentiveAnswer);
        });
        // Answers paths without a route with a success and an empty account, which also covers the
        // account update of a verified member unless a test routes it to a failure.
        service.setFallback([](const RecordedRequest&) {
            return CannedResponse::json({{"status", 1}, {"account", Json::object()}});
        });
        // Must come before a storyboard is asked for a friends screen, as openEntry does.
        FriendSearchScenes::registerScenes(FriendsPortAdapters::make());
    }

    // The number entry pushed over an opener, as the menu pushes it.
    std::shared_ptr<AuthenticationSMSSendViewController> openEntry() {
        // Builds the stack root, opener, number entry. The code entry or the voice call comes on
        // top of that as the fourth controller.
        showInTabs(std::make_shared<ui::ViewController>());
        navigation->pushViewController(opener, false);
        // The scene is a navigation controller around the screen. Its top controller is taken out
        // and pushed onto the fixture's own stack instead.
        auto entry = std::dynamic_pointer_cast<ui::NavigationController>(
            ui::Storyboard::storyboardWithName("SettingStoryboard")
                ->instantiateViewControllerWithIdentifier("AuthSMS"));
        EXPECT_TRUE(entry);
        auto screen = std::dynamic_pointer_cast<AuthenticationSMSSendViewController>(
            entry->topViewController());
        navigation->pushViewController(screen, false);
        advance(1);
        return screen;
    }
    // Yields null when the top controller is of another type, which lets the same call serve as a
    // test and as an accessor.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    template <class Screen>
    bool waitForTop() {
        // The extra second runs only after the screen has arrived and gives the transition time to
        // end, so later taps meet settled frames. The comma expression turns that step into a true
        // result.
        return runUntil([&] { return top<Screen>() != nullptr; }) && (advance(1), true);
    }
    // Returns whether the keyboard's text was accepted, which is how the length limits are tested.
    // It does not clear the field first, so a test that types anew empties the field itself.
    bool typeInto(ui::TextField& field, const std::string& text) {
        window->tap(centreOf(field));
        // The panel moves up for the keyboard.
        advance(1);
        return ui::Keyboard::shared().insertText(text);
    }
    // The number typed and sent; the code entry on top.
    std::shared_ptr<AuthenticationSMSViewController> openCodeEntry() {
        // Uses EXPECT because a fatal gtest assertion needs a function returning void. If the code
        // entry does not arrive, the failure is recorded and null is returned.
        auto entry = openEntry();
        typeInto(*entry->tf_phoneNumber(), kNumber);
        window->tap(centreOf(*entry->authenticationBtn()));
        EXPECT_TRUE(waitForTop<AuthenticationSMSViewController>());
        return top<AuthenticationSMSViewController>();
    }
    // Counts exact matches of the path since the service began recording, so requests made on the
    // way to a screen are included. A test that resends a code once therefore expects 2.
    std::size_t requestsTo(const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    }
    // Gives an empty string when there is no status, so waiting for a non-empty text means waiting
    // for the overlay to say something.
    static std::string overlayText() {
        return ui::ProgressOverlay::sharedView()->status().value_or("");
    }
    // An absent alert and an alert without a message both read as an empty string.
    static std::string alertMessage() {
        auto alert = KVTCustomAlertView::currentAlertView();
        return alert && alert->message() ? *alert->message() : std::string();
    }
    static void dismissAlert() {
        if (auto alert = KVTCustomAlertView::currentAlertView())
            alert->dismiss();
    }
    // Layout is brought up to date before the capture, so the picture does not show frames from
    // before the last change.
    bool shows(const std::string& name) {
        window->layoutIfNeeded();
        return testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1), name);
    }
};

// Needs no fixture, since the label is computed by a static function from its arguments alone.
TEST(AuthenticationSMSSendViewControllerTest, CarrierLabels) {
    using Entry = AuthenticationSMSSendViewController;
    EXPECT_EQ(Entry::carrierLabelFor("KDDI", false), "au");
    // The label is spelled with a small b, unlike the carrier name. "Softbank" is also the
    // spelling the picker lists and the defaults hold.
    EXPECT_EQ(Entry::carrierLabelFor("SoftBank", true), "Softbank");
    EXPECT_EQ(Entry::carrierLabelFor("NTT docomo", false), "docomo");
    EXPECT_EQ(Entry::carrierLabelFor("Other", true), "その他");
    // A device without a carrier name still gets a label, and it is one the carrier picker offers.
    EXPECT_EQ(Entry::carrierLabelFor(std::nullopt, false), "etc");
}

TEST_F(PhoneVerificationScreensTest, FirstAppearanceStoresJapanAndAnAuCarrierTakesTheVoiceRoute) {
    foundation::Config::shared().set("device.carrierName", "KDDI");
    auto entry = openEntry();
    auto& defaults = foundation::UserDefaults::standard();
    // The test writes neither key itself, so both values come from the screen's first appearance.
    // The carrier is stored as the label "au", not as the device's "KDDI".
    EXPECT_EQ(defaults.stringForKey("SNS_REGISTER_SET_NATION"), "JP");
    EXPECT_EQ(defaults.stringForKey("SNS_REGISTER_SET_CARRIER"), "au");
    EXPECT_TRUE(entry->isShowSelectCarrier());
    EXPECT_TRUE(entry->isKDDI());
    // The height includes the carrier row. Outside Japan the table is 88 high, so that row takes
    // 44 points, and the button below moves by the same amount, from 164 to 120.
    EXPECT_EQ(entry->phoneNumberTable()->frame(), ui::Rect(10, 10, 300, 132));
    EXPECT_EQ(entry->authenticationBtn()->frame().y(), 164);
    EXPECT_EQ(entry->authenticationBtn()->titleForState(ui::ControlStateNormal),
              "Verify by a phone call");
    EXPECT_FALSE(entry->authenticationBtn()->isEnabled());

    // The field: digits only enable the button, 16 characters are refused.
    auto& field = *entry->tf_phoneNumber();
    // Three digits and a letter: the letter keeps the button disabled.
    typeInto(field, "090a");
    EXPECT_FALSE(entry->authenticationBtn()->isEnabled());
    // Typing adds to what is there, so the field is emptied before the next case.
    field.setText(std::string());
    // Fifteen digits fill the field. The sixteenth is then refused by the insert itself and the
    // text stays as it was.
    typeInto(field, "012345678901234");
    EXPECT_FALSE(ui::Keyboard::shared().insertText("5"));
    EXPECT_EQ(field.text(), "012345678901234");
    field.setText(std::string());
    typeInto(field, kNumber);
    EXPECT_TRUE(entry->authenticationBtn()->isEnabled());
    ASSERT_TRUE(tapOn("Close keyboard"));
    advance(1);
    // The panel was raised while typing, so its top is compared after the keyboard has gone.
    EXPECT_EQ(entry->mainPanel()->frame().y(), 64) << "back down with the keyboard";
    EXPECT_TRUE(shows("friends/phone_number_entry.png"));

    window->tap(centreOf(*entry->authenticationBtn()));
    ASSERT_TRUE(waitForTop<AuthenticationTelViewController>());
    // The voice route asks for the number to call with a GET and puts the user's number in the
    // query, where the SMS route sends a form.
    auto request = *service.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/verification/ivr/number");
    EXPECT_EQ(request.queryValue("number"), "+819012345678");
    auto voice = top<AuthenticationTelViewController>();
    // The next screen is handed the number as typed, not the +81 form that went into the request.
    EXPECT_EQ(voice->phoneNumber(), kNumber);
    EXPECT_EQ(voice->authTelCallNumber(), "+81120000000");
    EXPECT_EQ(requestsTo("/verification/sms/send"), 0u);
    EXPECT_TRUE(shows("friends/phone_voice_call.png"));
}

TEST_F(PhoneVerificationScreensTest, AStoredCarrierStaysAndAnInvalidNumberIsRefused) {
    // Stored before the screen opens, so the stored choice competes with the device's "KDDI". The
    // stored one wins, and isKDDI follows it rather than the device.
    foundation::UserDefaults::standard().setObject("Softbank", "SNS_REGISTER_SET_CARRIER");
    foundation::Config::shared().set("device.carrierName", "KDDI");
    auto entry = openEntry();
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("SNS_REGISTER_SET_CARRIER"),
              "Softbank");
    EXPECT_FALSE(entry->isKDDI());
    // A 0 followed by five digits. That is enough to enable the button, as it contains digits
    // alone. The length is judged on the tap, which answers with an alert.
    typeInto(*entry->tf_phoneNumber(), "090123");
    window->tap(centreOf(*entry->authenticationBtn()));
    advance(1);
    EXPECT_EQ(alertMessage(), "Enter your phone number as a 0 followed by 9 or 10 digits.");
    // A refusal leaves the send lock open, so the user can correct the number and tap again.
    EXPECT_FALSE(entry->btnLockSMSSend());
    EXPECT_EQ(service.requestCount(), 0u);
    // The current alert is reached through a static accessor, so it is closed here rather than
    // left standing after the test.
    dismissAlert();
}

TEST_F(PhoneVerificationScreensTest, ThePickersStoreTheChoice) {
    auto entry = openEntry();
    advance(1);
    // The row shows the country's name while the defaults store its code, so the test taps "Japan"
    // and "France" but compares "JP" and "FR".
    ASSERT_TRUE(tapOn("Japan"));
    ASSERT_TRUE(waitForTop<SelectNationTableViewController>());
    auto nations = top<SelectNationTableViewController>();
    // Compares the first five codes, which fixes the order at the head of the list and leaves the
    // rest open.
    EXPECT_EQ(std::vector<std::string>(nations->tableItem_value().begin(),
                                       nations->tableItem_value().begin() + 5),
              (std::vector<std::string>{"JP", "CN", "US", "FR", "KR"}));
    EXPECT_TRUE(shows("friends/phone_country_picker.png"));
    ASSERT_TRUE(tapOn("France"));
    ASSERT_TRUE(waitForTop<AuthenticationSMSSendViewController>());
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("SNS_REGISTER_SET_NATION"), "FR");
    // The same entry object is checked after the return: it takes up the new nation without being
    // built again.
    EXPECT_FALSE(entry->isShowSelectCarrier());
    // Without the carrier row the table is 44 points shorter, 132 down to 88, and the controls
    // below close the gap.
    EXPECT_EQ(entry->phoneNumberTable()->frame(), ui::Rect(10, 10, 300, 88));
    EXPECT_EQ(entry->authenticationBtn()->frame().y(), 120);
    EXPECT_EQ(entry->label1()->frame().y(), 183);
    EXPECT_FALSE(find("docomo")) << "no carrier row outside Japan";

    ASSERT_TRUE(tapOn("France"));
    ASSERT_TRUE(waitForTop<SelectNationTableViewController>());
    ASSERT_TRUE(tapOn("Japan"));
    ASSERT_TRUE(waitForTop<AuthenticationSMSSendViewController>());
    // Going back to Japan brings the carrier row back, still with the label stored at the first
    // appearance.
    ASSERT_TRUE(tapOn("docomo"));
    ASSERT_TRUE(waitForTop<SelectCarrierTableViewController>());
    EXPECT_EQ(top<SelectCarrierTableViewController>()->tableItem(),
              (std::vector<std::string>{"Softbank", "docomo", "au", "etc"}));
    EXPECT_TRUE(shows("friends/phone_carrier_picker.png"));
    ASSERT_TRUE(tapOn("au"));
    ASSERT_TRUE(waitForTop<AuthenticationSMSSendViewController>());
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("SNS_REGISTER_SET_CARRIER"), "au");
    // Choosing "au" by hand has the same effect as an au device: the entry switches to the voice
    // route.
    EXPECT_TRUE(entry->isKDDI());

    // Either picker is left by its bar's back chevron, choosing nothing.
    ASSERT_TRUE(tapOn("Japan"));
    ASSERT_TRUE(waitForTop<SelectNationTableViewController>());
    advance(1);
    // The back chevron is a custom view in the bar item, so it is found through the navigation
    // item and tapped at its centre.
    auto back = top<SelectNationTableViewController>()->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    EXPECT_EQ(back->customView()->accessibilityLabel(), std::optional<std::string>("Back"));
    window->tap(centreOf(*back->customView()));
    ASSERT_TRUE(waitForTop<AuthenticationSMSSendViewController>());
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("SNS_REGISTER_SET_NATION"), "JP");
}

TEST_F(PhoneVerificationScreensTest, AFailedSMSRequestShowsTheMessageAndFreesTheButton) {
    // The HTTP status stays 200 here. The failure is told by the status field in the body.
    sendAnswer = {{"status", "0"}};
    auto entry = openEntry();
    typeInto(*entry->tf_phoneNumber(), kNumber);
    window->tap(centreOf(*entry->authenticationBtn()));
    // The lock opens again once the answer has been handled, and the user stays on the number
    // entry.
    ASSERT_TRUE(runUntil([&] { return !entry->btnLockSMSSend(); }));
    EXPECT_TRUE(top<AuthenticationSMSSendViewController>());
    auto request = *service.lastRequest();
    EXPECT_EQ(request.formValue("number"), "+819012345678");
    EXPECT_EQ(request.formValue("lang"), "ja");
}

TEST_F(PhoneVerificationScreensTest, ThreeWrongCodesCloseTheInput) {
    auto code = openCodeEntry();
    EXPECT_EQ(code->phoneNumber(), kNumber);
    EXPECT_EQ(code->authKey(), "key-1");
    auto& field = *code->tf_authenticationNumber();
    // Five characters fill the field, so the sixth is refused, and this text remains for the first
    // attempts below.
    typeInto(field, "12345");
    EXPECT_TRUE(code->authenticationBtn()->isEnabled());
    EXPECT_FALSE(ui::Keyboard::shared().insertText("6")) << "codes have at most five characters";

    // A failure of the network is no wrong code.
    authAnswer = {{"status", "0"}};
    // A server error neither counts as an attempt nor clears the field, so the user can send the
    // same code again.
    authStatus = 500;
    window->tap(centreOf(*code->authenticationBtn()));
    ASSERT_TRUE(runUntil([&] { return !code->btnLockAuthSMS(); }));
    EXPECT_EQ(code->countFailNum(), 0);
    EXPECT_EQ(field.text(), "12345");

    authAnswer = {{"status", "0"}, {"error", {{"code", "err.002"}}}};
    authStatus = 400;
    // The first attempt sends the "12345" still in the field. Each wrong code empties it, so the
    // second and third attempts type a new one. The count runs 1, 2, 3 and the message changes at
    // 3.
    for (long attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1)
            typeInto(field, "11111");
        window->tap(centreOf(*code->authenticationBtn()));
        ASSERT_TRUE(runUntil([&] { return code->countFailNum() == attempt; }));
        EXPECT_EQ(field.text(), "");
        EXPECT_EQ(overlayText(), attempt < 3 ? "The code is wrong. Please try again."
                                             : "The code was wrong three times. Verify by a "
                                               "phone call or start again.");
        // Gives the message time to pass before the next attempt taps the screen.
        advance(3);
    }
    // After the third wrong code the field, its button and the resend are closed. The voice call
    // stays open as the way on, which the last message also names.
    EXPECT_FALSE(field.isEnabled());
    EXPECT_FALSE(code->authenticationBtn()->isEnabled());
    EXPECT_FALSE(code->resendSMSBtn()->isEnabled());
    EXPECT_TRUE(code->goAuthTelBtn()->isEnabled());
    // The overlay must be gone before the picture is taken.
    advance(10);
    EXPECT_FALSE(ui::ProgressOverlay::isVisible());
    EXPECT_TRUE(shows("friends/phone_code_closed.png"));
}

TEST_F(PhoneVerificationScreensTest, ResendIsRefusedForAMinuteAndTheCountdownResumes) {
    auto code = openCodeEntry();
    // A second key shows that a resend replaces the key held by the code screen, so later checks
    // belong to the newest SMS.
    sendAnswer = {{"status", "1"}, {"authKey", "key-2"}};
    window->tap(centreOf(*code->resendSMSBtn()));
    ASSERT_TRUE(runUntil([&] { return code->authKey() == "key-2"; }));
    // The first resend is allowed at once, so the minute starts with the resend and not with the
    // SMS sent from the number entry. The two requests are that first SMS and this resend.
    EXPECT_EQ(code->limitTime(), 60);
    EXPECT_EQ(requestsTo("/verification/sms/send"), 2u);
    // Ten of the sixty seconds pass, so the alert must name 50, and the refused tap must not add a
    // request.
    advance(10);
    window->tap(centreOf(*code->resendSMSBtn()));
    advance(0.5);
    EXPECT_EQ(alertMessage(), "A new SMS can be sent once a minute.\nPlease wait 50 more seconds.");
    EXPECT_EQ(requestsTo("/verification/sms/send"), 2u);
    dismissAlert();
    advance(1);

    // Away to the voice call and back: the seconds left run down again.
    window->tap(centreOf(*code->goAuthTelBtn()));
    ASSERT_TRUE(waitForTop<AuthenticationTelViewController>());
    // Read once the voice call is on top. The value must be unchanged after twenty seconds there,
    // as the countdown pauses while the screen is covered.
    const long left = code->limitTime();
    advance(20);
    EXPECT_EQ(code->limitTime(), left) << "no countdown while away";
    navigation->popViewControllerAnimated(false);
    advance(1);
    ASSERT_EQ(top<AuthenticationSMSViewController>(), code);
    // Sixty seconds are more than the rest left, so the countdown reaches 0 and stops instead of
    // running below it.
    advance(60);
    EXPECT_EQ(code->limitTime(), 0);
    EXPECT_FALSE(code->isCountingDown());
    window->tap(centreOf(*code->resendSMSBtn()));
    // The third request shows that the resend is open again at 0.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/verification/sms/send") == 3u; }));
}

TEST_F(PhoneVerificationScreensTest, TheVoiceSwitchNeedsJapan) {
    // Stored beforehand, so the entry keeps it instead of storing Japan. The SMS route still
    // works, but the switch to the voice call is disabled.
    foundation::UserDefaults::standard().setObject("US", "SNS_REGISTER_SET_NATION");
    auto code = openCodeEntry();
    EXPECT_FALSE(code->goAuthTelBtn()->isEnabled());
}

TEST_F(PhoneVerificationScreensTest, AMemberIsVerifiedAndReturnsEvenWhenTheIncentiveFails) {
    // A body status of 0 under HTTP 200. The incentive comes after the verification, so its
    // failure must not hold the user back.
    incentiveAnswer = {{"status", 0}, {"error", {{"code", "err.500"}}}};
    auto code = openCodeEntry();
    EXPECT_TRUE(shows("friends/phone_code_entry.png"));
    // Four characters are accepted: five is the upper limit, not a required length.
    typeInto(*code->tf_authenticationNumber(), "4321");
    window->tap(centreOf(*code->authenticationBtn()));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == opener; }));
    // Starts from the last request just to have an object. The loop then keeps the latest check of
    // the code, since other requests follow it.
    auto auth = *service.lastRequest();
    for (const auto& request : service.requests())
        if (request.path == "/verification/sms/auth")
            auth = request;
    EXPECT_EQ(auth.formValue("authKey"), "key-1");
    EXPECT_EQ(auth.formValue("authCode"), "4321");
    // The digest is made from the number as typed, with its 0, and not from the +81 form sent to
    // the verification service.
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSPhoneNumberHash(),
              security::Digest::sha256Hex(kNumber));
    // One request although it failed: the incentive is not tried again, unlike the upload of the
    // address book.
    EXPECT_EQ(requestsTo("/service/incentive/add/v1"), 1u);
    bool stamped = false;
    for (const auto& stamp : uikittest::stamps())
        stamped |= stamp.name == uikittest::eventName("2850");
    EXPECT_TRUE(stamped);
}

TEST_F(PhoneVerificationScreensTest, TheVoiceCallIsCheckedOnceAfterThePlacedCall) {
    std::vector<std::string> opened;
    auto& application = ui::Application::sharedApplication();
    // Records the URLs instead of opening them and reports success. It refers to a local vector,
    // so it is removed again at the end of the test.
    application.setOpenURLHandler([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    foundation::Config::shared().set("device.carrierName", "KDDI");
    auto entry = openEntry();
    typeInto(*entry->tf_phoneNumber(), kNumber);
    window->tap(centreOf(*entry->authenticationBtn()));
    ASSERT_TRUE(waitForTop<AuthenticationTelViewController>());
    auto voice = top<AuthenticationTelViewController>();
    // Plays leaving for the phone call and coming back, in the order the application goes through
    // these states.
    auto roundTrip = [&application] {
        application.resignActive();
        application.enterBackground();
        application.enterForeground();
        application.becomeActive();
    };

    roundTrip();
    advance(1);
    EXPECT_EQ(requestsTo("/verification/ivr/auth"), 0u) << "no call, no check";

    // Changed while the screen is already open, so the tap itself must look at the model. The
    // refusal shows an alert and opens no URL.
    foundation::Config::shared().set("device.model", "iPod touch");
    window->tap(centreOf(*voice->authCall()));
    advance(1);
    EXPECT_EQ(alertMessage(), "This device cannot make phone calls.");
    EXPECT_TRUE(opened.empty());
    dismissAlert();
    advance(1);

    foundation::Config::shared().set("device.model", "iPhone");
    ivrAuthAnswer = {{"status", "0"}};
    window->tap(centreOf(*voice->authCall()));
    // The URL dials the number the service gave, while the check afterwards sends the user's own
    // number.
    EXPECT_EQ(opened, (std::vector<std::string>{"telprompt://+81120000000"}));
    roundTrip();
    ASSERT_TRUE(runUntil([&] { return requestsTo("/verification/ivr/auth") == 1u; }));
    EXPECT_EQ(service.lastRequest()->formValue("number"), "+819012345678");
    ASSERT_TRUE(runUntil([] { return overlayText() == "Your call could not be verified."; }));
    // A second return without a new call must not check again: the first check has used up the
    // placed call.
    roundTrip();
    advance(1);
    EXPECT_EQ(requestsTo("/verification/ivr/auth"), 1u);
    // A member goes back to the stack's entry 1 three seconds later.
    advance(3);
    // Index 1 of the stack is the opener, below the number entry and the voice call.
    EXPECT_EQ(navigation->topViewController(), opener);
    application.setOpenURLHandler(nullptr);
}

TEST_F(PhoneVerificationScreensTest, ADeviceOnlyUserUploadsTheBookWithRetries) {
    friendstest::becomeDeviceOnly();
    friendstest::contactsFolder();  // an empty book: the own digest goes alone
    // Counted down by the handler: requests one to three see 3, 2 and 1 and fail, the fourth sees
    // 0 and succeeds. The test therefore expects 4 uploads.
    int failures = 3;
    service.route("POST", "/service/friends/add/v1", [&failures](const RecordedRequest&) {
        if (failures-- > 0)
            return CannedResponse::json({{"status", 0}, {"error", {{"code", "err.500"}}}}, 500);
        return CannedResponse::json({{"status", 1}});
    });
    auto code = openCodeEntry();
    typeInto(*code->tf_authenticationNumber(), "4321");
    window->tap(centreOf(*code->authenticationBtn()));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == opener; }));
    EXPECT_EQ(requestsTo("/service/friends/add/v1"), 4u);
    const auto own = security::Digest::sha256Hex(kNumber);
    // With no contacts in the book, the user's own digest is sent in both fields, so the friends
    // field is not empty.
    EXPECT_EQ(service.lastRequest()->formValue("myPhoneNumber"), own);
    EXPECT_EQ(service.lastRequest()->formValue("friendsPhoneNumber"), own);
    // A user without an account has none to update, so the flow goes through the upload instead.
    EXPECT_EQ(requestsTo("/service/accounts/modify/v1"), 0u);
}

TEST_F(PhoneVerificationScreensTest, FourFailedUploadsLeaveThreeSecondsLaterToTheFirstEntryOn7) {
    friendstest::becomeDeviceOnly();
    friendstest::contactsFolder();
    // The value is stored as text, and it changes where the flow ends: at the first entry of the
    // stack instead of the opener.
    foundation::UserDefaults::standard().setObject("7",
                                                   "KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM");
    service.route("POST", "/service/friends/add/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.500"}}}}, 500));
    auto code = openCodeEntry();
    typeInto(*code->tf_authenticationNumber(), "4321");
    window->tap(centreOf(*code->authenticationBtn()));
    // The first upload and three retries. After the fourth failure the flow gives up.
    ASSERT_TRUE(runUntil([&] { return requestsTo("/service/friends/add/v1") == 4u; }));
    // The fourth failure shows its error; the flow leaves three seconds later.
    ASSERT_TRUE(runUntil([] { return !overlayText().empty(); }));
    // Brackets the three seconds: still on the screen after two, gone after four.
    advance(2);
    EXPECT_EQ(top<AuthenticationSMSViewController>(), code);
    advance(2);
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back to the first entry";
}

TEST_F(PhoneVerificationScreensTest, AFailedAccountUpdateLeavesTwoSecondsLater) {
    // Takes the place of the fallback's success for this path, so verifying the code works and the
    // step after it fails.
    service.route("POST", "/service/accounts/modify/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.500"}}}}, 500));
    auto code = openCodeEntry();
    typeInto(*code->tf_authenticationNumber(), "4321");
    window->tap(centreOf(*code->authenticationBtn()));
    ASSERT_TRUE(runUntil([] { return !overlayText().empty(); }));
    advance(1);
    EXPECT_EQ(top<AuthenticationSMSViewController>(), code) << "the error shows first";
    // The digest is not kept when the server refused the update, so the account does not count as
    // verified.
    EXPECT_FALSE(LRVAccountManager::currentAccount().SNSPhoneNumberHash());
    advance(2);
    EXPECT_EQ(navigation->topViewController(), opener);
    // The incentive follows a successful update and is left out here.
    EXPECT_EQ(requestsTo("/service/incentive/add/v1"), 0u);
}

TEST_F(PhoneVerificationScreensTest, ADeniedAddressBookKeepsTheUserOnTheScreen) {
    friendstest::becomeDeviceOnly();
    friendstest::contactsFolder();
    foundation::Config::shared().set("contacts.authorization", "denied");
    auto code = openCodeEntry();
    typeInto(*code->tf_authenticationNumber(), "4321");
    window->tap(centreOf(*code->authenticationBtn()));
    // Without access to the contacts the lock is released and the user stays, so the code can be
    // sent again after access is given.
    ASSERT_TRUE(runUntil([&] { return !code->btnLockAuthSMS(); }));
    advance(1);
    EXPECT_EQ(overlayText(), "Allow access to your contacts in the settings to find friends.");
    EXPECT_EQ(top<AuthenticationSMSViewController>(), code);
    EXPECT_EQ(requestsTo("/service/friends/add/v1"), 0u);
}

TEST_F(PhoneVerificationScreensTest, AFailedCallCheckOfADeviceOnlyUserFollowsTheTextSeven) {
    friendstest::becomeDeviceOnly();
    foundation::UserDefaults::standard().setObject("7",
                                                   "KEY_KVTUSERLOG_INCENTIVE_CREATE_ACCOUNT_FROM");
    foundation::Config::shared().set("device.carrierName", "KDDI");
    // Reports the call as placed, which is what makes the later return trigger the check.
    ui::Application::sharedApplication().setOpenURLHandler([](const std::string&) { return true; });
    ivrAuthAnswer = {{"status", "0"}};
    auto entry = openEntry();
    typeInto(*entry->tf_phoneNumber(), kNumber);
    window->tap(centreOf(*entry->authenticationBtn()));
    ASSERT_TRUE(waitForTop<AuthenticationTelViewController>());
    window->tap(centreOf(*top<AuthenticationTelViewController>()->authCall()));
    auto& application = ui::Application::sharedApplication();
    application.resignActive();
    application.enterBackground();
    application.enterForeground();
    application.becomeActive();
    ASSERT_TRUE(runUntil([] { return !overlayText().empty(); }));
    // Longer than the three seconds the error is shown. A member would land on the opener, but
    // here the stored "7" leads to the first entry.
    advance(4);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    application.setOpenURLHandler(nullptr);
}

// The contacts road: menu → number → code → back with the contacts row on → list.
TEST_F(PhoneVerificationScreensTest, TheContactsRoad) {
    auto folder = friendstest::contactsFolder();
    // The number is written with spaces, and the upload at the end must hold the digest of
    // "08022223333", so the spaces are removed before hashing.
    friendstest::writeCard(folder / "a.vcf", friendstest::card("Aki", "Sato", {"080 2222 3333"}));
    service.route("GET", "/service/friends/suggestion/v1/*",
                  CannedResponse::json({{"status", 1}, {"friendsSuggestionList", Json::array()}}));
    service.route("POST", "/service/friends/findByPhoneNumber/v1",
                  CannedResponse::json({{"status", 1}, {"friends", Json::array()}}));
    service.route("POST", "/service/friends/add/v1", CannedResponse::json({{"status", 1}}));
    auto entry = std::dynamic_pointer_cast<ui::NavigationController>(
        ui::Storyboard::storyboardWithName("UserSettingStoryboard")
            ->instantiateViewControllerWithIdentifier("SettingFriend"));
    auto menu = std::dynamic_pointer_cast<SettingFriendViewController>(entry->topViewController());
    showInTabs(std::make_shared<ui::ViewController>());
    navigation->pushViewController(menu, false);
    // The menu first loads the account. The tap waits for this, since the contacts row depends on
    // whether a number is verified.
    ASSERT_TRUE(runUntil([&] { return menu->isAccountInfoUpdated(); }));
    advance(1);
    // The first tap leads to the number entry because no number is verified yet. The same row
    // leads to the list further down, once the digest is stored.
    ASSERT_TRUE(tapOn("Contacts"));
    ASSERT_TRUE(waitForTop<AuthenticationSMSSendViewController>());
    auto number = top<AuthenticationSMSSendViewController>();
    typeInto(*number->tf_phoneNumber(), kNumber);
    window->tap(centreOf(*number->authenticationBtn()));
    ASSERT_TRUE(waitForTop<AuthenticationSMSViewController>());
    auto code = top<AuthenticationSMSViewController>();
    typeInto(*code->tf_authenticationNumber(), "4321");
    window->tap(centreOf(*code->authenticationBtn()));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == menu; }));
    advance(1);
    EXPECT_TRUE(LRVAccountManager::currentAccount().SNSPhoneNumberHash());
    ASSERT_TRUE(tapOn("Contacts"));
    ASSERT_TRUE(waitForTop<SettingFriendDetailViewController>());
    EXPECT_EQ(top<SettingFriendDetailViewController>()->snsKind(), 2);
    // The list asks for the contacts that are members; the request may land a moment later.
    EXPECT_TRUE(runUntil([&] { return requestsTo("/service/friends/findByPhoneNumber/v1") == 1; }));
    // Keeps the last upload found, as requests of the list follow it.
    RecordedRequest upload;
    for (const auto& request : service.requests())
        if (request.path == "/service/friends/add/v1")
            upload = request;
    EXPECT_EQ(upload.formValue("myPhoneNumber"), security::Digest::sha256Hex(kNumber));
    EXPECT_EQ(upload.formValue("friendsPhoneNumber"), security::Digest::sha256Hex("08022223333"));
}

}  // namespace
// On a desktop no keys cover the form: it stays where the pointer aims, and a click on the
// button while the number is edited ends the editing and sends in the same click.
TEST_F(PhoneVerificationScreensTest, OnADesktopTheFormStaysAndTheFirstClickSends) {
    // Set before the screen opens, so typing works without an on-screen keyboard and the form has
    // no reason to move.
    ui::Keyboard::shared().setPhysical(true);
    auto entry = openEntry();
    // Measured before the field gets the focus, as the reference for both comparisons below.
    const double panelTop = entry->mainPanel()->frame().y();
    auto& field = *entry->tf_phoneNumber();
    window->tap(centreOf(field));
    advance(1);
    ASSERT_TRUE(field.isFirstResponder());
    EXPECT_EQ(entry->mainPanel()->frame().y(), panelTop) << "nothing moves for keys not shown";
    ASSERT_TRUE(ui::Keyboard::shared().insertText(kNumber));
    // One tap must do both: end the editing and press the button. Had the form moved when the
    // focus went, the click could have missed its target.
    window->tap(centreOf(*entry->authenticationBtn()));
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_EQ(entry->mainPanel()->frame().y(), panelTop);
    ASSERT_TRUE(waitForTop<AuthenticationSMSViewController>());
    EXPECT_EQ(requestsTo("/verification/sms/send"), 1u);

    // The code: the same.
    auto code = top<AuthenticationSMSViewController>();
    // The button's position is taken in window coordinates, so a shift of an enclosing view would
    // show up too, not just a change of the button's own frame.
    const double codeTop = code->authenticationBtn()
                               ->convertRectToView(code->authenticationBtn()->bounds(), nullptr)
                               .y();
    typeInto(*code->tf_authenticationNumber(), "12345");
    EXPECT_EQ(code->authenticationBtn()
                  ->convertRectToView(code->authenticationBtn()->bounds(), nullptr)
                  .y(),
              codeTop);
    // Counted right before the click, so a larger number afterwards shows that this one click sent
    // the code.
    const std::size_t before = service.requests().size();
    window->tap(centreOf(*code->authenticationBtn()));
    EXPECT_FALSE(code->tf_authenticationNumber()->isFirstResponder());
    EXPECT_TRUE(runUntil([&] { return service.requests().size() > before; }));
}
