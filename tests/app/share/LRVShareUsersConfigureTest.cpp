/*
 * Pins down where the share screen's toggles are stored and what they read before anything was
 * set. The own service starts on and the three networks start off. The tests compare the configure
 * object with the raw user defaults behind it, since other code writes the same keys directly.
 */
#include "app/share/LRVShareUsersConfigure.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

namespace {

using LRVShareUsersConfigureTest = testsupport::Fixture;

TEST_F(LRVShareUsersConfigureTest, FreshInstallationReadsOwnOnAndNetworksOff) {
    auto& defaults = foundation::UserDefaults::standard();
    auto& configure = LRVShareUsersConfigure::standardConfigure();
    // Has to come before the getter below, because reading the own toggle for the first time also
    // stores its default of true.
    EXPECT_FALSE(defaults.objectForKey("lirvaneToggleBtn"));
    EXPECT_TRUE(configure.lirvaneToggleButtonOn());
    EXPECT_EQ(defaults.objectForKey("lirvaneToggleBtn"), Json(true));
    EXPECT_FALSE(configure.facebookToggleButtonOn());
    EXPECT_FALSE(configure.twitterToggleButtonOn());
    EXPECT_FALSE(configure.mixiToggleButtonOn());
    // Reading a network's toggle stores nothing, unlike the own one.
    EXPECT_FALSE(defaults.objectForKey("facebookToggleBtn"));
}

TEST_F(LRVShareUsersConfigureTest, TogglesLiveUnderTheirUnprefixedKeys) {
    auto& defaults = foundation::UserDefaults::standard();
    auto& configure = LRVShareUsersConfigure::standardConfigure();
    configure.setLirvaneToggleButtonOn(false);
    configure.setFacebookToggleButtonOn(true);
    configure.setTwitterToggleButtonOn(true);
    configure.setMixiToggleButtonOn(true);
    EXPECT_EQ(defaults.objectForKey("lirvaneToggleBtn"), Json(false));
    EXPECT_EQ(defaults.objectForKey("facebookToggleBtn"), Json(true));
    EXPECT_EQ(defaults.objectForKey("twitterToggleBtn"), Json(true));
    EXPECT_EQ(defaults.objectForKey("mixiToggleBtn"), Json(true));
    EXPECT_FALSE(configure.lirvaneToggleButtonOn());
    // Other keys get the settings prefix. The four toggle keys are exempt, and prefixing them
    // would lose touch with code that writes them by their plain names.
    EXPECT_EQ(configure.shareViewUserDefaults().transformKey("other"),
              "LRVSettingUserDefaults.other");

    // The social-network settings switch mixi off by writing the key itself.
    defaults.setBool(false, "mixiToggleBtn");
    EXPECT_FALSE(configure.mixiToggleButtonOn());
}

}  // namespace
