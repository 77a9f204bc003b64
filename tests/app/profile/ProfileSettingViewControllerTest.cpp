#include "app/profile/ProfileSettingViewController.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "app/social/LRVHashtag.h"
#include "app/timeline/ScreenTestSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/UIColor+LirvaneColor.h"
#include "app/uikit/UIImage+ImageMask.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "support/Screenshots.h"

namespace {

using testsupport::CannedResponse;
using namespace profiletest;

// The count is in pieces, not bytes: 15 of a four-byte emoji make 60 bytes.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class ProfileSettingViewControllerTest : public timelinetest::ScreenFixture {
  protected:
    // Answers the endpoints and records each request, which is what saves() reads.
    testsupport::StandInService service;
    // The screen under the form. Finding it on top again is how a test knows that the form has
    // closed.
    std::shared_ptr<ui::ViewController> below;
    // Null until open() has run, and replaced by each further call.
    std::shared_ptr<ProfileSettingViewController> screen;

    void SetUp() override {
        ScreenFixture::SetUp();
        service.useForAllEndpoints();
        timelinetest::servePhotos(service);
        // The same identifier that open() gives the form's user, so the form edits the signed-in
        // member.
        accounttest::becomeMember(7);
        // Saving succeeds by default. A test that wants a failure routes the same path again
        // before it saves.
        service.route("POST", "/service/accounts/modify/v1",
                      CannedResponse::json({{"status", 1}, {"settings", Json::object()}}));
    }
    void TearDown() override {
        // The current alert is reached through a static call and does not belong to the fixture,
        // so one left up could reach the next test. The loop also handles another alert that
        // appears once the first is gone.
        while (KVTCustomAlertView::currentAlertView()) {
            KVTCustomAlertView::currentAlertView()->dismiss();
            advance(1);
        }
        ScreenFixture::TearDown();
    }
    // The form over a plain screen of the same navigation stack.
    void open(const std::string& name = "Ann", const std::string& description = "",
              bool withIcon = true) {
        Json user = userJSON(7, name);
        user["description"] = description;
        user["iconFile"] = withIcon ? service.url("/img/2.png") : std::string();
        // Each call builds its own screen below and its own form, so a test can open the form
        // several times.
        below = std::make_shared<ui::ViewController>();
        showInTabs(below);
        ProfileScenes::registerScenes(ProfilePortAdapters::make());
        screen = std::dynamic_pointer_cast<ProfileSettingViewController>(
            ui::Storyboard::storyboardWithName(ProfileSettingViewController::kStoryboardName)
                ->instantiateViewControllerWithIdentifier(
                    ProfileSettingViewController::kStoryboardIdentifier));
        ASSERT_TRUE(screen);
        // Set before the push, so that the user is there when the form appears.
        screen->setUser(User::initWithDictionary(user));
        navigation->pushViewController(screen, false);
        advance(1);
    }
    // Picks the saves out by path, because the record also holds other requests, such as those for
    // the icon.
    std::vector<testsupport::RecordedRequest> saves() {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : service.requests())
            if (request.path == "/service/accounts/modify/v1")
                found.push_back(request);
        return found;
    }
    // The photo picker turns up as presented by the tab controller, so it is looked for there and
    // not on the form.
    std::shared_ptr<ui::ViewController> presented() { return tabs->presentedViewController(); }
    // Gives an empty text both for no alert and for an alert without a message.
    static std::string alertMessage() {
        auto alert = KVTCustomAlertView::currentAlertView();
        return alert && alert->message() ? *alert->message() : std::string();
    }
    // Goes through a tap and the keyboard, so the form sees an edit begin and the text arrive. The
    // old text is cleared first, since the keyboard inserts rather than replaces.
    void type(const std::shared_ptr<ui::TextInput>& input, const std::string& text) {
        input->setText(std::string());
        window->tap(centreOf(*input));
        ASSERT_TRUE(input->isFirstResponder());
        ui::Keyboard::shared().insertText(text);
    }
    // Sets the texts directly without giving either input the focus, for tests that care about the
    // values and not about the editing.
    void fill(const std::string& name, const std::string& description) {
        screen->nameField()->setText(name);
        screen->commentView()->setText(description);
    }
    // The short wait lets the press take effect but does not promise that the save has finished.
    // Callers that need the result wait for it with runUntil.
    void pressSave() {
        window->tap(centreOf(*screen->saveButton()));
        advance(0.5);
    }
    void savePhoto(int w, int h) {
        graphics::Context context({static_cast<double>(w), static_cast<double>(h)}, true, 1);
        context.setFillColor(graphics::Color::rgb255(42, 157, 143));
        context.fillRect({0, 0, static_cast<double>(w), static_cast<double>(h)});
        // The library answers through a callback that writes to this local variable, so the wait
        // below must end before the function returns. It also makes sure that the photo is there
        // before a picker opens.
        bool done = false;
        media::PhotoLibrary::shared().writeImage(context.makeImage(),
                                                 [&](const auto&, const auto&) { done = true; });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }
};

// Which check stops a press, or none: the limits count emoji-aware characters.
TEST_F(ProfileSettingViewControllerTest, TheChecksStopAPressInTheirOrder) {
    // Eight bytes and two code points that count as one character. Fifteen flags are thus 30 code
    // points and still pass the name's limit.
    const std::string flag = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";  // two regional indicators
    struct Case {
        std::string name;
        std::string description;
        const char* alert;  // nullptr: saved
    };
    // The limits are 15 for the name and 150 for the description, each tried at the limit and one
    // past it. Both too long gives an alert of its own, a missing name comes before a long
    // description, and a single space passes as a name.
    const Case cases[] = {
        {repeated("a", 15), "", nullptr},
        {repeated("a", 16), "", "SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"},
        {repeated("\xF0\x9F\x98\x80", 15), "", nullptr},
        {repeated(flag, 15), "", nullptr},
        {"Ann", repeated("b", 150), nullptr},
        {"Ann", repeated("b", 151), "SNS_PROFILE_SETTING_DESCRIPTION_OVER_MASSAGE"},
        {repeated("a", 16), repeated("b", 151),
         "SNS_PROFILE_SETTING_NAME_DESCRIPTION_OVER_MASSAGE"},
        {"", repeated("b", 151), "SNS_PROFILE_SETTING_NO_NAME_MASSAGE"},
        {" ", "", nullptr},
    };
    // Requests and stamps add up over the rows because the fixture stays the same. This count
    // grows only with rows that save, while the one for presses grows with each row, as the stamp
    // comes before the checks.
    std::size_t sent = 0;
    std::size_t pressed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.description.size()));
        open();
        fill(c.name, c.description);
        pressSave();
        ++pressed;
        EXPECT_EQ(stampsOf("3150").size(), pressed) << "every press is stamped first";
        if (c.alert) {
            EXPECT_EQ(alertMessage(), foundation::localizedString(c.alert));
            KVTCustomAlertView::currentAlertView()->dismiss();
            advance(1);
            // Looked at after the alert has gone and time has passed, so a request sent late would
            // show as well.
            EXPECT_EQ(saves().size(), sent);
            EXPECT_EQ(screen->nameField()->text(), c.name) << "input stays as typed";
        } else {
            ASSERT_TRUE(runUntil([&] { return saves().size() == sent + 1; }));
            ++sent;
            EXPECT_EQ(saves().back().formValue("displayName"), c.name);
            EXPECT_EQ(saves().back().formValue("description"), c.description);
            EXPECT_EQ(KVTCustomAlertView::currentAlertView(), nullptr);
            ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == below; }));
            advance(3);
        }
    }
}

TEST_F(ProfileSettingViewControllerTest, ASaveSendsTheTextsRecordsHashtagsAndReturns) {
    open("Ann", "Old words");
    EXPECT_EQ(screen->title(), "Profile");
    EXPECT_EQ(screen->nameField()->text(), "Ann");
    EXPECT_TRUE(screen->deleteButton()->isHidden());
    EXPECT_EQ(screen->nameField()->keyboardType(), ui::KeyboardType::Twitter);
    EXPECT_EQ(screen->commentView()->keyboardAppearance(), ui::KeyboardAppearance::Dark);

    // Typed rather than filled in, because the tap gesture checked below comes with editing.
    type(screen->nameField(), "Annie");
    type(screen->commentView(), "At sea #boat and #sky, again #boat");
    EXPECT_TRUE(screen->hasTapGesture());
    pressSave();
    EXPECT_FALSE(screen->saveButton()->isEnabled()) << "off while the save runs";
    // The history is written when the save starts, once per occurrence.
    auto boat = LRVHashtag::objectForPrimaryKey("#boat");
    ASSERT_TRUE(boat);
    // The first occurrence leaves a new entry at 2 and a further one adds 1, so #boat, used twice,
    // stands at 3 and #sky, used once, at 2.
    EXPECT_EQ(boat->count, 3);
    EXPECT_EQ(boat->hashtagType, 2);
    ASSERT_TRUE(LRVHashtag::objectForPrimaryKey("#sky"));
    EXPECT_EQ(LRVHashtag::objectForPrimaryKey("#sky")->count, 2);

    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == below; }));
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves()[0].formValue("displayName"), std::string("Annie"));
    EXPECT_EQ(saves()[0].formValue("description"),
              std::string("At sea #boat and #sky, again #boat"));
    EXPECT_EQ(saves()[0].part("iconFile"), nullptr) << "no new icon, none sent";
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              foundation::localizedString("SNS_PROFILE_SETTING_CHANGE_COMPLETE"));
    // The signed-in account takes the new name too, without being loaded again.
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSDisplayName(), "Annie");
    const auto stamp = stampsOf("3150");
    ASSERT_EQ(stamp.size(), 1u);
    // Only the texts were edited, so the text flag is 1 and the image flag 0. The test with a
    // picked icon expects 1 for the image.
    EXPECT_EQ(stamp[0].attributes.value("prof_text", Json()), Json(1)) << stamp[0].attributes;
    EXPECT_EQ(stamp[0].attributes.value("prof_img", Json()), Json(0)) << stamp[0].attributes;
}

TEST_F(ProfileSettingViewControllerTest, AFailedSaveKeepsTheFormAndEnablesTheButton) {
    // The request is answered, but with status 0, which the form has to treat as a failure.
    service.route("POST", "/service/accounts/modify/v1",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    open("Ann", "About me");
    fill("Annie", "About me #again");
    pressSave();
    // The press switched the button off, so its coming back on shows that the answer has been
    // dealt with.
    ASSERT_TRUE(runUntil([&] { return screen->saveButton()->isEnabled(); }));
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(screen->nameField()->text(), "Annie");
    EXPECT_EQ(ui::ProgressOverlay::sharedView()->status(),
              foundation::localizedString("SNS_PROFILE_SETTING_CHANGE_FAILED"));
    EXPECT_TRUE(LRVHashtag::objectForPrimaryKey("#again")) << "recorded when the save began";
}

TEST_F(ProfileSettingViewControllerTest, APickedIconIsSquaredShownAndSentOnSave) {
    // Twice as wide as high, so that an icon left uncropped could not pass the check for a square.
    savePhoto(60, 30);
    open();
    window->tap(centreOf(*screen->iconButton()));
    advance(1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->allowsEditing());
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(runUntilQuiet());
    // Because editing is allowed, picking a photo leads to the crop step first. The form gets its
    // image only after the choose button is tapped.
    ASSERT_TRUE(picker->cropStep());
    window->tap(centreOf(*picker->cropStep()->chooseButton()));
    ASSERT_TRUE(runUntilQuiet());
    advance(1);
    EXPECT_EQ(presented(), nullptr);
    ASSERT_TRUE(screen->changeImage());
    EXPECT_EQ(screen->changeImage()->width(), screen->changeImage()->height());
    EXPECT_TRUE(screen->photoChanged());

    // A second visit to the picker that ends in cancel keeps the first pick.
    const auto first = screen->changeImage()->width();
    window->tap(centreOf(*screen->iconButton()));
    advance(1);
    picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented());
    ASSERT_TRUE(picker);
    picker->pressCancel();
    advance(1);
    EXPECT_EQ(presented(), nullptr);
    ASSERT_TRUE(screen->changeImage());
    EXPECT_EQ(screen->changeImage()->width(), first);

    pressSave();
    ASSERT_TRUE(runUntil([&] { return saves().size() == 1; }));
    EXPECT_NE(saves()[0].part("iconFile"), nullptr);
    EXPECT_EQ(stampsOf("3150").at(0).attributes.value("prof_img", Json()), Json(1));
}

// A photo larger than the service takes for an icon is sent at the size of a square photo.
TEST_F(ProfileSettingViewControllerTest, AnIconFromALargePhotoIsSentAt640) {
    // Neither side is square or near the limit: a square cut from this photo can be up to 2400
    // wide and has to be scaled down to 640.
    savePhoto(3000, 2400);
    open();
    window->tap(centreOf(*screen->iconButton()));
    advance(1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(picker->cropStep());
    window->tap(centreOf(*picker->cropStep()->chooseButton()));
    ASSERT_TRUE(runUntilQuiet());
    advance(1);
    ASSERT_TRUE(screen->changeImage());
    EXPECT_EQ(screen->changeImage()->width(), 640);
    EXPECT_EQ(screen->changeImage()->height(), 640);
    pressSave();
    ASSERT_TRUE(runUntil([&] { return saves().size() == 1; }));
    // Given a name so that the recorded request stays alive while the pointer to its part is in
    // use.
    const auto sent = saves();
    const auto* part = sent[0].part("iconFile");
    ASSERT_NE(part, nullptr);
    // The size is read from the uploaded bytes and not from the form's image, so the encoding for
    // the upload is covered as well.
    const auto size = graphics::imagePixelSize(
        {reinterpret_cast<const std::uint8_t*>(part->content.data()), part->content.size()});
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 640);
    EXPECT_EQ(size->height, 640);
}

TEST_F(ProfileSettingViewControllerTest, EditingScrollsTheInputUpAndATapPutsItBack) {
    open("Ann", "About me");
    auto scroll = screen->scrollView();
    // Taken before the edit begins, as the base for the enlarged content size below.
    const double height = scroll->frame().height();
    window->tap(centreOf(*screen->commentView()));
    advance(1);
    // The input ends up 10 points below the top edge. The content grows by the same amount, since
    // a scroll view can move only by what its content exceeds its frame: an input at 210 gives an
    // offset of 200 and needs 200 points of extra content.
    const double top = screen->commentView()->frame().y() - 10;
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, top);
    EXPECT_DOUBLE_EQ(scroll->contentSize().height, height + top);
    ASSERT_TRUE(screen->hasTapGesture());

    // Called directly instead of through a tap on the screen. Ending the edit also takes the
    // gesture away again, so it is there only while an input is being edited.
    screen->tapHandler();
    advance(1);
    EXPECT_FALSE(screen->commentView()->isFirstResponder());
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_DOUBLE_EQ(scroll->contentSize().height, height + top) << "the enlarged size stays";
    EXPECT_FALSE(screen->hasTapGesture());

    // Leaving an over-long name warns and keeps the text.
    type(screen->nameField(), repeated("n", 16));
    // Return ends the edit, and the length check runs then, without a press on the save button.
    ui::Keyboard::shared().pressReturn();
    advance(1);
    EXPECT_EQ(alertMessage(), foundation::localizedString("SNS_PROFILE_SETTING_NAME_OVER_MASSAGE"));
    EXPECT_EQ(screen->nameField()->text(), repeated("n", 16));
}

TEST_F(ProfileSettingViewControllerTest, HashtagsAreColouredOnlyOutsideAComposition) {
    // Seven characters, numbered from 0: index 1 lies inside the hashtag and index 5 in the plain
    // word after it.
    open("Ann", "#sea at");
    auto comment = screen->commentView();
    const graphics::Color pink = LirvaneColor::lirvaneColorForBrandPinkColor();
    auto colourAt = [&](std::size_t index) { return comment->attributedText()->colorAt(index); };
    ASSERT_TRUE(comment->attributedText());
    EXPECT_EQ(colourAt(1), pink) << "the shown introduction is coloured";
    EXPECT_NE(colourAt(5), pink);
    window->tap(centreOf(*comment));
    ASSERT_TRUE(comment->isFirstResponder());
    auto& keyboard = ui::Keyboard::shared();
    // Added at the end, this puts the space at 7, the hash sign at 8 and the first letter of the
    // new hashtag at 9.
    keyboard.insertText(" #sun ");
    EXPECT_EQ(colourAt(9), pink) << "a typed hashtag is coloured";
    // The composed text takes 13 for the hash sign and 14 for the letter. While it is marked,
    // index 14 must keep the plain colour.
    keyboard.setMarkedText("#\xE3\x81\x95", 2, 0);
    EXPECT_TRUE(comment->markedTextRange());
    EXPECT_NE(colourAt(14), pink) << "not while composing";
    keyboard.unmarkText();
    // The colour is checked after one more typed character, which makes the hashtag one letter
    // longer and leaves index 14 inside it.
    keyboard.insertText("x");
    EXPECT_EQ(colourAt(14), pink);
}

TEST_F(ProfileSettingViewControllerTest, ClosingWithoutSavingStampsAndSendsNothing) {
    open();
    // Gives the form something to save, so that a save made on closing would show up as a request.
    fill("Changed", "");
    screen->closeUIButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == below; }));
    EXPECT_EQ(stampsOf("3140").size(), 1u);
    EXPECT_TRUE(saves().empty());
}

TEST_F(ProfileSettingViewControllerTest, TheOwnProfileOpensTheFormWithItsUser) {
    // The account and an empty feed are both answered, so that the profile can finish loading. The
    // name "Me" comes only from this answer, as the user handed in below has just an identifier.
    service.route("GET", "/service/accounts/get/v3/token-7/7",
                  CannedResponse::json({{"status", 1}, {"account", userJSON(7, "Me")}}));
    service.route("GET", "/service/timelines/getUserFeed/v2/token-7/7/0",
                  CannedResponse::json(feedPage(Json::array())));
    ProfileScenes::registerScenes(ProfilePortAdapters::make());
    auto profile = LRVProfileViewController::defaultViewController();
    profile->prepareWithUser(User::initWithDictionary({{"identifier", 7}}));
    showInTabs(profile);
    // Not loading is too weak a sign by itself, since it can also hold before a request has
    // started. The name shows that the account has arrived.
    ASSERT_TRUE(runUntil([&] {
        return !LRVUsersProfileDataManager::sharedManager().isLoading() &&
               profile->user()->displayName() == std::optional<std::string>("Me");
    }));
    advance(1);
    auto header = std::dynamic_pointer_cast<LRVProfileView>(profile->profileView());
    ASSERT_TRUE(header);
    ASSERT_FALSE(header->settingButton()->isHidden());
    window->tap(centreOf(*header->settingButton()));
    advance(1);
    auto form =
        std::dynamic_pointer_cast<ProfileSettingViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    // Shared pointers compare by address, so the form has to hold the profile's own user object
    // and not an equal copy.
    EXPECT_EQ(form->user(), profile->user());
    EXPECT_EQ(form->nameField()->text(), "Me");
    EXPECT_EQ(profile->willAppearActionType(), 1u);
    EXPECT_EQ(stampsOf("3130").size(), 1u);
}

// The icon's place shows the member's picture until the icon comes, and for a member who has
// none (the service's empty text).
TEST_F(ProfileSettingViewControllerTest, TheIconPlaceShowsTheMembersPictureUntilAnIconComes) {
    const graphics::Image picture = ImageMask::defaultUserIcon("sns_usericon_mask2.png");
    ASSERT_FALSE(picture.empty());
    // Reads the screen at the time of the call, so the same lambda serves both forms opened below.
    auto shown = [&] {
        return screen->iconButton()->backgroundImageForState(ui::ControlStateNormal);
    };
    open("Ann", "", false);
    EXPECT_TRUE(shown() == picture);
    navigation->popViewControllerAnimated(false);
    advance(1);
    open("Ann", "", true);
    EXPECT_TRUE(runUntil([&] { return !(shown() == picture); }));
    // An empty image would differ from the placeholder too and end the wait, so it is ruled out
    // here.
    EXPECT_FALSE(shown().empty());
}

TEST_F(ProfileSettingViewControllerTest, TheFormMatchesItsReference) {
    // Comes before the form is built, so that its views are created with the appearance already
    // set.
    uikittest::launchAppearance();
    open("Ann Example", "Sea and harbour pictures from the north coast #ocean #harbour");
    const graphics::Image picture = ImageMask::defaultUserIcon("sns_usericon_mask2.png");
    // A capture made too early would hold the placeholder instead of the icon and differ from the
    // reference.
    ASSERT_TRUE(runUntil([&] {
        return !(screen->iconButton()->backgroundImageForState(ui::ControlStateNormal) == picture);
    }));
    advance(1);
    // Carries out any layout still pending, so that the capture shows the final frames.
    window->layoutIfNeeded();
    EXPECT_TRUE(testsupport::matchesScreenshot(display::Screenshot::capture(*window, 1),
                                               "profile/profile_setting.png"));
}

}  // namespace
