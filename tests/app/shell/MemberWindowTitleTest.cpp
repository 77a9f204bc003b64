#include "app/shell/MemberWindowTitle.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "platform/ui/Application.h"
#include "support/EnvironmentSetting.h"
#include "support/TestFixture.h"

namespace {

using testsupport::EnvironmentSetting;

class MemberWindowTitleTest : public testsupport::Fixture {
  protected:
    MemberWindowTitleTest() = default;
    // The person's home and data folders: the default sandbox is /home/hanako/.data/lirvane.
    std::optional<EnvironmentSetting> home, data;
    void SetUp() override {
        Fixture::SetUp();
        home.emplace("HOME", "/home/hanako");
        data.emplace("XDG_DATA_HOME", "/home/hanako/.data");
    }
    void TearDown() override {
        data.reset();
        home.reset();
        Fixture::TearDown();
    }
};

// Who is signed in comes first, as a task bar cuts a long title at its end; a member's name from
// the service is one short line.
TEST_F(MemberWindowTitleTest, TheTitleNamesTheMemberSignedIn) {
    const std::string longName(100, 'a');
    // Thirty-two characters of three bytes each: the cut falls between two of them.
    std::string longKana;
    for (int i = 0; i < 32; ++i)
        longKana += "\u3042";
    const struct {
        std::optional<std::string> displayName;
        std::optional<std::string> userName;
        std::string title;
    } cases[] = {
        {std::nullopt, std::nullopt, "Lirvane"},
        {"Hanako", std::nullopt, "Hanako \u2014 Lirvane"},
        {"Hanako", "hanako01", "Hanako (hanako01) \u2014 Lirvane"},
        {"Hanako", "Hanako", "Hanako \u2014 Lirvane"},
        {std::nullopt, "hanako01", "hanako01 \u2014 Lirvane"},
        {"", "hanako01", "hanako01 \u2014 Lirvane"},
        {" \t", std::nullopt, "Lirvane"},
        {"  Han\nako\t ", std::nullopt, "Han ako \u2014 Lirvane"},
        {longName, std::nullopt, std::string(64, 'a') + " \u2014 Lirvane"},
        {longKana, std::nullopt, longKana.substr(0, 63) + " \u2014 Lirvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(MemberWindowTitle::title(c.displayName, c.userName, "/home/hanako/.data/lirvane"),
                  c.title);
    }
}

// Two members' windows on one desktop, on two sandboxes: the one not the default is named.
TEST_F(MemberWindowTitleTest, ASandboxOtherThanTheDefaultIsNamed) {
    const struct {
        const char* sandbox;
        const char* title;
    } cases[] = {
        {"/home/hanako/.data/lirvane", "Hanako \u2014 Lirvane"},
        {"/home/hanako/.data/lirvane/", "Hanako \u2014 Lirvane"},
        {"/home/hanako/.data/./lirvane", "Hanako \u2014 Lirvane"},
        {"/home/hanako/lirvane-bob", "Hanako \u2014 Lirvane (~/lirvane-bob)"},
        {"/home/hanako/trials/lirvane", "Hanako \u2014 Lirvane (~/trials/lirvane)"},
        {"/home/hanakoko/lirvane", "Hanako \u2014 Lirvane (/home/hanakoko/lirvane)"},
        {"/srv/lirvane", "Hanako \u2014 Lirvane (/srv/lirvane)"},
        {"/home/hanako/.local/share/lirvane", "Hanako \u2014 Lirvane (~/.local/share/lirvane)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sandbox);
        EXPECT_EQ(MemberWindowTitle::title("Hanako", std::nullopt, c.sandbox), c.title);
    }
    // Without XDG_DATA_HOME the default is under ~/.local/share.
    data.reset();
    EnvironmentSetting noData("XDG_DATA_HOME", "");
    EXPECT_EQ(MemberWindowTitle::title("Hanako", std::nullopt, "/home/hanako/.local/share/lirvane"),
              "Hanako \u2014 Lirvane");
}

// The title follows the account: a member signing in, a new name, the sign-out.
TEST_F(MemberWindowTitleTest, TheWindowsAreRenamedAsTheAccountChanges) {
    // The test's sandbox, <folder>/home, under the home folder.
    home.reset();
    home.emplace("HOME", sandbox().parent_path().string());
    accounttest::storeDeviceOnly();
    auto account = LRVUserAccount::initWithSavedAttributes();
    auto& application = ui::Application::sharedApplication();
    auto title = MemberWindowTitle::follow(*account);
    EXPECT_EQ(application.windowTitle(), "Lirvane (~/home)");

    ASSERT_TRUE(account->updateAccountWithTransactionIgnoreErrors([](LRVMutableUserAccount& m) {
        accounttest::makeMember(m);
        m.setSNSDisplayName("Hanako");
    }));
    EXPECT_EQ(application.windowTitle(), "Hanako \u2014 Lirvane (~/home)");
    ASSERT_TRUE(account->updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setSNSUserName("hanako01"); }));
    EXPECT_EQ(application.windowTitle(), "Hanako (hanako01) \u2014 Lirvane (~/home)");
    ASSERT_TRUE(account->updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); }));
    EXPECT_EQ(application.windowTitle(), "Lirvane (~/home)");
}

}  // namespace
