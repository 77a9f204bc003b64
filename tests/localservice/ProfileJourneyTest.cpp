// A member opens her own profile, edits nickname, introduction and icon by touches and
// typing, and sees the profile again as the local service now holds it.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "app/profile/LRVProfileView.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/profile/ProfileScenes.h"
#include "app/profile/ProfileSettingViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImagePickerCropViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace {

// Takes one member from sign-up through the editing form and back to her profile. The test builds
// the window's content itself, a profile inside a navigation stack inside a tab bar, and does not
// launch the application. The stages depend on each other, so each waits for the state the next
// one needs before it taps. What was saved is then checked in three places: the members table
// through db(), the current account, and the profile once it has loaded again.
class ProfileJourneyTest : public localservicetest::JourneyFixture {
  protected:
    localservice::Database& db() { return world->service->world().db(); }
};

TEST_F(ProfileJourneyTest, AMemberEditsHerProfileAndSeesItSaved) {
    // Stays empty until one of the two callbacks runs, so the wait can tell "no answer yet" from
    // "refused", and the assertion after it stops the test on a refusal.
    std::optional<bool> signedUp;
    LRVAccountManager::signUpROMToSNSWithDisplayName(
        "Alice", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, [&] { signedUp = true; },
        [&](const foundation::Error&) { signedUp = false; });
    ASSERT_TRUE(runUntil([&] { return signedUp.has_value(); }));
    ASSERT_TRUE(*signedUp);
    const std::int64_t alice = *LRVAccountManager::currentAccount().SNSIdentifier();
    {
        // Puts a plain 80 by 60 picture in the photo library, so that the icon picker has
        // something to pick. The callback writes to a local of this block, so the wait has to end
        // before the block does.
        graphics::Context picture({80, 60}, true, 1);
        picture.setFillColor(graphics::Color::rgb255(42, 157, 143));
        picture.fillRect({0, 0, 80, 60});
        bool saved = false;
        media::PhotoLibrary::shared().writeImage(picture.makeImage(),
                                                 [&](const auto&, const auto&) { saved = true; });
        ASSERT_TRUE(runUntil([&] { return saved; }));
    }

    ProfileScenes::registerScenes(ProfilePortAdapters::make());
    auto profile = LRVProfileViewController::defaultViewController();
    // The user handed over has an identifier and no name. The wait below for "Alice" therefore
    // cannot pass on this initial data.
    profile->prepareWithUser(User::initWithDictionary({{"identifier", alice}}));
    auto navigation = std::make_shared<ui::NavigationController>(profile);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation}, false);
    window->setRootViewController(tabs);
    ASSERT_TRUE(runUntil([&] {
        // Not loading is also true before a load has begun, so the name is checked as well.
        return !LRVUsersProfileDataManager::sharedManager().isLoading() &&
               profile->user()->displayName() == std::optional<std::string>("Alice");
    }));
    advance(1);
    auto header = std::dynamic_pointer_cast<LRVProfileView>(profile->profileView());
    ASSERT_TRUE(header);
    ASSERT_FALSE(header->settingButton()->isHidden()) << "her own profile offers editing";
    window->tap(centreOf(*header->settingButton()));
    advance(1);
    auto form =
        std::dynamic_pointer_cast<ProfileSettingViewController>(navigation->topViewController());
    ASSERT_TRUE(form);

    // A new nickname, an introduction and an icon from the library.
    auto& keyboard = ui::Keyboard::shared();
    // Typing adds to what a field already holds. Without emptying it, a field showing "Alice"
    // could end up as "AliceAlice B".
    form->nameField()->setText(std::string());
    window->tap(centreOf(*form->nameField()));
    keyboard.insertText("Alice B");
    keyboard.pressReturn();
    window->tap(centreOf(*form->commentView()));
    keyboard.insertText("Harbour pictures #sea");
    form->tapHandler();
    advance(1);
    window->tap(centreOf(*form->iconButton()));
    advance(1);
    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(tabs->presentedViewController());
    ASSERT_TRUE(picker);
    // Needs the picture written to the library above; with no asset to pick the test stops here,
    // before the crop screen's "Choose".
    ASSERT_TRUE(picker->pickAssetAtIndex(0));
    ASSERT_TRUE(runUntilQuiet());
    ASSERT_TRUE(tapOn("Choose"));
    ASSERT_TRUE(runUntilQuiet());
    advance(1);

    ASSERT_TRUE(tapOn(foundation::localizedString("SNS_PROFILE_SETTING_BUTTON_OK")));
    // The form leaving the stack is the sign that the save is over, so the database is read only
    // after this.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == profile; }));
    EXPECT_EQ(db().text("SELECT display_name FROM members WHERE id = ?", {alice}), "Alice B");
    EXPECT_EQ(db().text("SELECT description FROM members WHERE id = ?", {alice}),
              "Harbour pictures #sea");
    // A missing row, a null icon and an empty one all become "" here, and all fail.
    EXPECT_TRUE(db().text("SELECT icon FROM members WHERE id = ?", {alice}).value_or("") != "");
    EXPECT_EQ(LRVAccountManager::currentAccount().SNSDisplayName(),
              std::optional<std::string>("Alice B"));

    // Back on the profile, it loads again and shows what was saved.
    ASSERT_TRUE(runUntil([&] {
        // The header is the same view that was fetched before the edit, so its label must change
        // in place; a fresh screen is not opened to get the new name.
        return !LRVUsersProfileDataManager::sharedManager().isLoading() &&
               header->nameLabel()->text() == std::optional<std::string>("Alice B");
    }));
    EXPECT_EQ(profile->user()->displayDescription(),
              std::optional<std::string>("Harbour pictures #sea"));
    // Checks only that an icon is present, not that it is the picture picked.
    EXPECT_TRUE(profile->user()->iconFile().has_value());
}

}  // namespace
