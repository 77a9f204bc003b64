// Finding friends, against the local service: a member verifies her number by the code the
// SMS brought, follows a contact of her address book who is a member, then a member the menu
// suggests; another member finds a friend by public ID and follows him, and on a second
// phone reads the first member's QR code and follows her. By touches and typing only.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "ApplicationLaunch.h"
#include "SocialJourneyFixture.h"
#include "app/friends/AuthenticationSMSSendViewController.h"
#include "app/friends/AuthenticationSMSViewController.h"
#include "app/friends/SettingFriendDetailViewController.h"
#include "app/friends/SettingFriendReadQRViewController.h"
#include "app/friends/SettingFriendResultQRViewController.h"
#include "app/friends/SettingFriendSearchIDViewController.h"
#include "app/friends/SettingFriendSearchQRViewController.h"
#include "app/friends/SettingFriendViewController.h"
#include "app/friends/SettingFriendsListCell.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/shell/LRVMainTabBarController.h"
#include "app/shell/MainAppDelegate.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/FolderCameraSource.h"
#include "platform/media/PatternCameraSource.h"
#include "platform/security/Digest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/Screenshots.h"

namespace {

using foundation::localizedString;

class FriendsJourneyTest : public localservicetest::SocialJourneyFixture {
  protected:
    void SetUp() override {
        SocialJourneyFixture::SetUp();
        prepareDevice(std::make_shared<media::PatternCameraSource>(960, 720, 0));
    }
    // A phone as the program sees it: a Japanese carrier, an address book folder and a camera
    // filming `camera`.
    void prepareDevice(std::shared_ptr<media::CameraSource> camera) {
        auto& config = foundation::Config::shared();
        config.set("device.systemVersion", "8.1");
        config.set("device.carrierName", "NTT docomo");
        config.set("photos.authorization", "authorized");
        contacts_ = foundation::Sandbox::home() / "Media" / "Contacts";
        std::filesystem::create_directories(contacts_);
        config.set("contacts.folder", contacts_.string());
        config.set("contacts.authorization", "authorized");
        media::CaptureDevice::setDevices({std::make_shared<media::CaptureDevice>(
            "journey:back", "Back Camera", media::CaptureDevicePosition::Back, std::move(camera))});
    }
    // The application closes; the next launch is another phone with its own sandbox.
    void switchToAnotherPhone(std::shared_ptr<media::CameraSource> camera) {
        closeForAnotherPhone();
        prepareDevice(std::move(camera));
    }
    void typeInto(const std::string& field, const std::string& text) {
        ASSERT_TRUE(tapOn(field));
        advance(1);
        ASSERT_TRUE(ui::Keyboard::shared().insertText(text));
    }
    // The code of the last SMS the service "sent" to `number`, from its outbox.
    std::string smsCode(const std::string& number) {
        std::string code;
        for (const auto& entry :
             std::filesystem::directory_iterator(world->service->world().mailDirectory())) {
            if (entry.path().filename().string().rfind("sms-", 0) != 0)
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::smatch found;
            const std::string body = text.str();
            if (body.find("To: " + number) != std::string::npos &&
                std::regex_search(body, found, std::regex("Your code: ([0-9]+)")))
                code = found[1];
        }
        return code;
    }

    std::filesystem::path contacts_;
};

TEST_F(FriendsJourneyTest, AVerifiedNumberFindsAContactAndASuggestionIsFollowed) {
    // Bob verified his number on his own phone; Carol is a member Alice does not know.
    auto bob = world->signUp("Bob");
    ASSERT_TRUE(world
                    ->post("/friends/add/v1",
                           {{"token", bob.token},
                            {"myPhoneNumber", security::Digest::sha256Hex("08022223333")},
                            {"friendsPhoneNumber", ""}},
                           {{"UUID", bob.uuid}})
                    .ok());
    auto carol = world->signUp("Carol");

    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(alice, 0);
    {
        std::ofstream card(contacts_ / "bob.vcf", std::ios::binary);
        card << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sato;Bob;;;\r\nTEL;TYPE=CELL:080-2222-3333\r\n"
                "END:VCARD\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(launch());
    auto menu = openFindFriendsMenu();
    ASSERT_TRUE(menu);

    // Contacts first need her own number: the code comes by SMS (the service's outbox).
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_CONTACT_LABEL")));
    auto entry = waitForTop<AuthenticationSMSSendViewController>();
    ASSERT_TRUE(entry);
    ASSERT_NO_FATAL_FAILURE(
        typeInto(localizedString("SNSWELCOME_AUTHSMSSEND_PLACEHOLDER_PHONENUMBER"), "09012345678"));
    EXPECT_TRUE(looksLike("friends_1_number.png"));
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_AUTHSMSSEND_AUTH_BTN_TITLE")));
    auto codeEntry = waitForTop<AuthenticationSMSViewController>();
    ASSERT_TRUE(codeEntry);
    const std::string code = smsCode("+819012345678");
    ASSERT_FALSE(code.empty());
    ASSERT_NO_FATAL_FAILURE(typeInto(localizedString("SNSWELCOME_AUTHSMS_TF_PLACEHOLDER"), code));
    ASSERT_TRUE(tapOn(localizedString("SNSWELCOME_AUTHSMS_AUTH_BTN_TITLE")));
    ASSERT_TRUE(waitFor([&] { return top<SettingFriendViewController>() == menu; }));
    advance(1);
    EXPECT_EQ(db().text("SELECT phone_hash FROM members WHERE id = ?", {alice}),
              security::Digest::sha256Hex("09012345678"));
    EXPECT_TRUE(LRVAccountManager::currentAccount().SNSPhoneNumberHash());

    // With the number verified, the contacts row lists Bob, found by his number's digest.
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_CONTACT_LABEL")));
    auto list = waitForTop<SettingFriendDetailViewController>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->snsKind(), 2);
    // The row carries the name of the address book's card.
    ASSERT_TRUE(waitFor([&] { return find("Sato Bob") != nullptr && find("Follow") != nullptr; }));
    EXPECT_EQ(db().text("SELECT body FROM records WHERE kind = 'phones' AND member_id = ? ORDER BY "
                        "id DESC LIMIT 1",
                        {alice}),
              security::Digest::sha256Hex("08022223333"));
    advance(1);
    EXPECT_TRUE(looksLike("friends_2_contacts.png"));
    ASSERT_TRUE(tapOn("Follow"));
    ASSERT_TRUE(waitFor([&] { return follows(alice, bob.identifier) == 1; }));

    // Back on the menu, the suggestions are asked for again: Bob, followed now, has left
    // them and Carol is suggested; her row's button follows her.
    ASSERT_TRUE(tapOn("Back"));
    ASSERT_TRUE(waitFor([&] { return top<SettingFriendViewController>() == menu; }));
    auto suggested = [&](std::int64_t member) {
        for (const auto& user : menu->suggestFriends())
            if (user->identifier() == std::optional<std::int64_t>(member))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return suggested(carol.identifier) && !suggested(bob.identifier); }));
    advance(1);
    ui::View::layoutPendingViews();
    EXPECT_TRUE(looksLike("friends_3_suggestion.png"));
    auto& table = *menu->tableView();
    std::shared_ptr<SettingFriendsListCell> row;
    for (long i = 0; i < long(menu->suggestFriends().size()); ++i)
        if (menu->suggestFriends()[std::size_t(i)]->identifier() ==
            std::optional<std::int64_t>(carol.identifier))
            row = std::dynamic_pointer_cast<SettingFriendsListCell>(
                table.cellForRowAtIndexPath({1, i}));
    ASSERT_TRUE(row);
    window->tap(centreOf(*row->followButton()));
    ASSERT_TRUE(waitFor([&] { return follows(alice, carol.identifier) == 1; }));
}

TEST_F(FriendsJourneyTest, AFriendFoundByPublicIDAndAMemberWhoReadsHerQRCode) {
    // Bob chose a public ID on his own phone.
    auto bob = world->signUp("Bob");
    ASSERT_TRUE(
        world->post("/settings/update/v2", {{"token", bob.token}, {"lirvaneId", "bob_kite"}}).ok());

    ASSERT_NO_FATAL_FAILURE(signUp("Alice"));
    const std::int64_t alice = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(alice, 0);
    ASSERT_NO_FATAL_FAILURE(launch());
    auto menu = openFindFriendsMenu();
    ASSERT_TRUE(menu);

    // She finds him by his public ID and follows him.
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_ID_LABEL")));
    auto search = waitForTop<SettingFriendSearchIDViewController>();
    ASSERT_TRUE(search);
    window->tap(centreOf(*search->idSearchBar()->searchField()));
    advance(0.5);
    ASSERT_TRUE(ui::Keyboard::shared().insertText("bob_kite"));
    ASSERT_TRUE(ui::Keyboard::shared().pressReturn());
    ASSERT_TRUE(waitFor([&] { return find("Bob") != nullptr && find("Follow") != nullptr; }));
    ASSERT_TRUE(tapOn("Follow"));
    ASSERT_TRUE(waitFor([&] { return follows(alice, bob.identifier) == 1; }));
    ASSERT_TRUE(waitFor([&] { return find("Following") != nullptr; }));
    advance(1);
    EXPECT_TRUE(looksLike("friends_4_public_id.png"));
    ASSERT_TRUE(tapOn("Back"));
    ASSERT_TRUE(waitFor([&] { return top<SettingFriendViewController>() == menu; }));
    advance(1);

    // Her own code, as her screen shows it: what the other phone's camera will film.
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_QR_LABEL")));
    ASSERT_TRUE(waitForTop<SettingFriendSearchQRViewController>());
    EXPECT_TRUE(looksLike("friends_5_own_code.png"));
    const auto camera = directory_ / "camera";
    std::filesystem::create_directories(camera);
    {
        ui::View::layoutPendingViews();
        const auto png = graphics::encodePNG(display::Screenshot::capture(*window, 1));
        std::ofstream(camera / "screen.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }

    // Carol, on her own phone, reads it from the menu and follows Alice at once.
    ASSERT_NO_FATAL_FAILURE(
        switchToAnotherPhone(std::make_shared<media::FolderCameraSource>(camera)));
    ASSERT_NO_FATAL_FAILURE(signUp("Carol"));
    const std::int64_t carol = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    ASSERT_NE(carol, 0);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(openFindFriendsMenu());
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_QR_LABEL")));
    ASSERT_TRUE(waitForTop<SettingFriendSearchQRViewController>());
    ASSERT_TRUE(tapOn(localizedString("SETTING_FRIEND_SEARCH_QR_READ_BTN_TEXT")));
    ASSERT_TRUE(waitFor([&] { return top<SettingFriendResultQRViewController>() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return follows(carol, alice) == 1; }));
    EXPECT_EQ(follows(carol, bob.identifier), 0);
    ASSERT_TRUE(waitFor([&] { return find("Alice") != nullptr; }));
    // The service stores the follow before its answer reaches the screen.
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    advance(1);
    EXPECT_TRUE(looksLike("friends_6_read_code.png"));
}

}  // namespace
