// The device's push switch and the contacts upload carry no member's token of their own, yet are
// made for the member signed in: a token error renews that member's token and sends them again,
// and once another member is signed in it renews nothing and sends nothing for either.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/friends/FriendsPorts.h"
#include "app/service/IDServerManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountRequestTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/FriendsPortAdapters.h"
#include "platform/foundation/CompilerWarnings.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace {

using testsupport::CannedResponse;
using testsupport::RecordedRequest;

// What happens to member 123 between the request and its token error.
enum class Meanwhile { Nothing, SignOutAndIn, OtherMember, SignOut };

class DeviceRequestsTokenRecoveryTest : public accounttest::AccountRequestFixture {
  protected:
    static void happen(Meanwhile event) {
        switch (event) {
            case Meanwhile::Nothing:
                break;
            case Meanwhile::SignOutAndIn:
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                accounttest::becomeMember(123);
                break;
            case Meanwhile::OtherMember:
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                accounttest::becomeMember(456);
                break;
            case Meanwhile::SignOut:
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                break;
        }
    }
};

TEST_F(DeviceRequestsTokenRecoveryTest, ATokenErrorRenewsOnlyTheTokenOfTheMemberItWasMadeFor) {
    // Sends the request as the program does; `failed` tells the caller's failure apart.
    using Send = std::function<void(std::function<void()> done,
                                    std::function<void(const foundation::Error&)> failed)>;
    const Send pushSwitch = [](auto done, auto failed) {
        ASSERT_TRUE(LRVAccountManager::setROMPushNotificationsEnabled(false, done, failed));
    };
    const Send contacts = [](auto done, auto failed) {
        FriendsPortAdapters::make().lists->addPhoneNumbers(
            "own-digest", "a-digest,b-digest", [done](const Json&) { done(); }, failed);
    };
    const struct Case {
        const char* name;
        const char* path;
        Send send;
        Meanwhile event;
        // What the caller got; every request, with the member a renewal was for; the member
        // signed in at the end and the token the device keeps; the device's push setting.
        std::string expected;
    } cases[] = {
        {"push switch, same member", "/devices/settings/v1", pushSwitch, Meanwhile::Nothing,
         "done; /devices/settings/v1 /apptoken/renew/v1 for 123 /apptoken/complete/v1 "
         "/devices/settings/v1; member 123 token renewed-token; push off"},
        {"push switch, signed out and in again", "/devices/settings/v1", pushSwitch,
         Meanwhile::SignOutAndIn,
         "done; /devices/settings/v1 /apptoken/renew/v1 for 123 /apptoken/complete/v1 "
         "/devices/settings/v1; member 123 token renewed-token; push off"},
        {"push switch, another member", "/devices/settings/v1", pushSwitch, Meanwhile::OtherMember,
         "try again; /devices/settings/v1; member 456 token token-456; push on"},
        {"push switch, signed out", "/devices/settings/v1", pushSwitch, Meanwhile::SignOut,
         "try again; /devices/settings/v1 /apptoken/renew/v1 for 0; member none token none; "
         "push on"},
        {"contacts, same member", "/friends/add/v1", contacts, Meanwhile::Nothing,
         "done; /friends/add/v1 /apptoken/renew/v1 for 123 /apptoken/complete/v1 "
         "/friends/add/v1; member 123 token renewed-token; push on"},
        {"contacts, signed out and in again", "/friends/add/v1", contacts, Meanwhile::SignOutAndIn,
         "done; /friends/add/v1 /apptoken/renew/v1 for 123 /apptoken/complete/v1 "
         "/friends/add/v1; member 123 token renewed-token; push on"},
        {"contacts, another member", "/friends/add/v1", contacts, Meanwhile::OtherMember,
         "try again; /friends/add/v1; member 456 token token-456; push on"},
        {"contacts, signed out", "/friends/add/v1", contacts, Meanwhile::SignOut,
         "try again; /friends/add/v1 /apptoken/renew/v1 for 0; member none token none; push on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        IDServerManager::resetRenewalCount();
        accounttest::storeMember(123);
        account().updateAccountWithTransactionIgnoreErrors([](LRVMutableUserAccount& copy) {
            copy.setDeviceToken("00ab10");
            copy.setDevicePushNotificationsEnabled(true);
        });
        // The first answer is a token error, the one to the re-sent request a success.
        int answered = 0;
        service.route(
            "POST", std::string("/service") + c.path, [&answered](const RecordedRequest&) {
                return CannedResponse::json(
                    answered++ == 0 ? Json{{"status", 0}, {"error", {{"code", "err.032"}}}}
                                    : Json{{"status", 1}});
            });
        answer("POST", "/apptoken/renew/v1", Json{{"status", 1}, {"newAppToken", "renewed-token"}});
        answer("POST", "/apptoken/complete/v1", Json{{"status", 1}});

        std::optional<std::string> outcome;
        c.send([&outcome] { outcome = "done"; },
               [&outcome](const foundation::Error& error) {
                   outcome = error.domain == "Lirvane" && error.code == 0 ? "try again"
                                                                          : error.description();
               });
        // The answer comes on the main queue, after this.
        happen(c.event);
        ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
        ASSERT_TRUE(runUntilQuiet());

        std::string seen = *outcome + ";";
        for (const auto& request : service.requests()) {
            LIRVANE_GCC12_STRING_BOUNDS_BEGIN
            seen += " " + request.path.substr(std::string("/service").size());
            LIRVANE_GCC12_STRING_BOUNDS_END
            if (request.path == "/service/apptoken/renew/v1")
                seen += " for " + request.formValue("userIdentifier").value_or("nobody");
        }
        const auto member = account().SNSIdentifier();
        seen += "; member " + (member ? std::to_string(*member) : std::string("none"));
        seen += " token " + account().SNSToken().value_or("none");
        const auto push = account().devicePushNotificationsEnabled();
        seen += std::string("; push ") + (!push ? "unset" : *push ? "on" : "off");
        EXPECT_EQ(seen, c.expected);
    }
}

}  // namespace
