/*
 * Puts a test device into the states the friend search depends on: a Facebook login, a Twitter
 * login, a device-only account, or a folder of contact cards. The logins and settings go into
 * process-wide singletons (Config, the two managers, the active Facebook session), so the session
 * helpers return nothing and the code under test picks the state up from there. They check with
 * ASSERT_TRUE in a void function, which ends only the helper, not the calling test. For contacts,
 * contactsFolder comes before writeCard, because it empties the folder.
 */
#pragma once

// Helpers the friend-search tests share: the open Facebook and Twitter sessions of a
// device, and the address book's folder of vCards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/TwitterClient.h"
#include "platform/net/FormURLEncoding.h"
#include "support/FacebookBrowser.h"

namespace friendstest {

// A Facebook session logged in through the browser (the stand-in `service` answering its
// exchange), made the active one, for "fb-1".
inline void openFacebookSession(testsupport::StandInService& service,
                                std::vector<std::string> permissions = {"public_profile"}) {
    foundation::Config::shared().set("facebook.appID", "1234567890");
    std::string handed;
    // Stands where the browser would open: the login address lands in `handed` for the answer
    // below. A call without `open` is answered true and otherwise ignored.
    kits::DesktopHandoff::shared().setHook([&handed](const std::string& url, bool open) {
        if (open)
            handed = url;
        return true;
    });
    auto& defaults = LRVFBManager::sharedManager().defaults();
    defaults.setFacebookID("fb-1");
    defaults.setFacebookName("FB Name");
    defaults.setFacebookToken("fb-token");
    auto session = kits::FacebookSession::make(std::move(permissions));
    session->open(kits::FacebookSession::LoginBehavior::WithFallbackToWebView, nullptr);
    ASSERT_TRUE(testsupport::answerFacebookDialog(*session, handed, service, "fb-token"));
    kits::FacebookSession::setActiveSession(session);
    // The hook refers to the local `handed`, which is gone once this function returns.
    kits::DesktopHandoff::shared().setHook(nullptr);
    ASSERT_TRUE(LRVFBManager::sharedManager().isSessionOpen());
}

// A Twitter session of "tw-1".
inline void openTwitterSession() {
    auto& manager = LRVTWManager::sharedManager();
    auto& defaults = manager.defaults();
    defaults.setTwitterID("tw-1");
    defaults.setTwitterToken("tw-token");
    defaults.setTwitterTokenSecret("tw-secret");
    defaults.setTwitterName("TW Name");
    defaults.setTwitterScreenName("tw_screen");
    // The client carries the same token and secret as the defaults above; change them together.
    manager.setTwitterAPI(std::make_unique<kits::TwitterClient>(
        kits::TwitterClient::userClient("tw-token", "tw-secret")));
    ASSERT_TRUE(manager.isSessionOpen());
}

// The running account becomes a device-only user.
inline void becomeDeviceOnly() {
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
}

// The address book's folder, emptied.
inline std::filesystem::path contactsFolder() {
    auto folder = foundation::Sandbox::home() / "Media" / "Contacts";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    foundation::Config::shared().set("contacts.folder", folder.string());
    foundation::Config::shared().set("contacts.authorization", "authorized");
    return folder;
}

inline void writeCard(const std::filesystem::path& file, const std::string& text) {
    // Binary mode keeps the "\r\n" line ends of card() as they are on every platform.
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// A vCard 3.0 of one person.
inline std::string card(const std::string& first, const std::string& last,
                        std::initializer_list<std::string> phones,
                        std::initializer_list<std::string> mails = {}) {
    // The family name comes first: card("Taro", "Yamada", {"090"}) writes "N:Yamada;Taro;;;" and
    // one TEL line. Values go in unescaped, so a ";" in a name would start another field.
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + last + ";" + first + ";;;\r\n";
    for (const auto& phone : phones)
        text += "TEL;TYPE=CELL:" + phone + "\r\n";
    for (const auto& mail : mails)
        text += "EMAIL:" + mail + "\r\n";
    return text + "END:VCARD\r\n";
}

}  // namespace friendstest
