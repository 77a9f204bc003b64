/*
 * Checks how an address and the optional identifier of its launch travel as one message, and how a
 * starting program obtains that identifier. The first two tests are tables over plain strings:
 * message() and fromMessage() are held to be inverses, and identifiers are judged for validity and
 * time separately. The last test works on the process environment, which its cases share, so each
 * case clears it before setting its own values.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/kits/HandedAddress.h"
#include "support/EnvironmentSetting.h"
#include "support/TestFixture.h"

namespace {

using kits::HandedAddress;

TEST(HandedAddress, AnAddressGoesAloneOrWithItsLaunch) {
    struct Case {
        HandedAddress handed;
        std::string message;
    } cases[] = {
        {{"lirvane://x/post/12", std::nullopt}, "lirvane://x/post/12"},
        {{"lirvane://x/post/12", "xdg-open-77_TIME1234"},
         R"({"startupID":"xdg-open-77_TIME1234","url":"lirvane://x/post/12"})"},
    };
    for (const auto& c : cases) {
        // The text is compared whole, so the order of the JSON keys and the lack of spaces count
        // too.
        EXPECT_EQ(c.handed.message(), c.message);
        const auto read = HandedAddress::fromMessage(c.message);
        EXPECT_EQ(read.url, c.handed.url) << c.message;
        EXPECT_EQ(read.startupID, c.handed.startupID) << c.message;
    }
    // What is not an object with an address is the address itself.
    for (const std::string message : {"{", R"({"startupID":"x_TIME1"})", R"([1,2])", ""}) {
        const auto read = HandedAddress::fromMessage(message);
        EXPECT_EQ(read.url, message);
        // The message "{" comes back as the url "{" with no identifier, and an empty message as an
        // empty url.
        EXPECT_EQ(read.startupID, std::nullopt) << message;
    }
}

TEST(HandedAddress, ALaunchsIdentifierAndItsTime) {
    struct Case {
        std::string id;
        bool valid;
        // Zero means no usable time. The last _TIME counts, so a_TIME1_TIME2 gives 2, and the time
        // is read even from an invalid identifier: "with space_TIME1" gives 1.
        unsigned long time;
    } cases[] = {
        {"xdg-open-77_TIME1234", true, 1234},
        {"gnome-shell/Firefox/1234-0-host_TIME4294967295", true, 4294967295ul},
        {"a_TIME4294967296", true, 0},  // past the window system's 32 bits
        {"a_TIME", true, 0},
        {"a_TIME12x", true, 0},
        {"a_TIME1_TIME2", true, 2},
        {"no-time-at-all", true, 0},
        {"", false, 0},
        {"with space_TIME1", false, 1},
        {"tab\t_TIME1", false, 1},
        {std::string(HandedAddress::kLongestStartupID, 'a'), true, 0},
        {std::string(HandedAddress::kLongestStartupID + 1, 'a'), false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HandedAddress::isStartupID(c.id), c.valid) << c.id;
        EXPECT_EQ(HandedAddress::startupTime(c.id), c.time) << c.id;
    }
}

class HandedAddressStartTest : public testsupport::Fixture {};

TEST_F(HandedAddressStartTest, TheStartTakesItsLaunchOutOfTheEnvironment) {
    struct Case {
        const char* what;
        std::optional<std::string> desktop, activation;
        // An identifier with a space, such as "two words", yields nothing, yet both variables must
        // still be gone afterwards.
        std::optional<std::string> taken;
    } cases[] = {
        {"a launcher's identifier", "launch_TIME5", std::nullopt, "launch_TIME5"},
        {"an activation token alone", std::nullopt, "token-9", "token-9"},
        {"both: the launcher's", "launch_TIME5", "token-9", "launch_TIME5"},
        {"none", std::nullopt, std::nullopt, std::nullopt},
        {"one that is no identifier", "two words", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so one case's settings are destroyed before the next case
        // clears the variables.
        std::optional<testsupport::EnvironmentSetting> desktop, activation;
        ::unsetenv("DESKTOP_STARTUP_ID");
        ::unsetenv("XDG_ACTIVATION_TOKEN");
        if (c.desktop)
            desktop.emplace("DESKTOP_STARTUP_ID", *c.desktop);
        if (c.activation)
            activation.emplace("XDG_ACTIVATION_TOKEN", *c.activation);
        EXPECT_EQ(HandedAddress::takeStartupID(), c.taken) << c.what;
        // The programs this one starts do not claim the launch.
        EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr) << c.what;
        EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr) << c.what;
    }
}

}  // namespace
