#include <gtest/gtest.h>

#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/TwitterAccountStore.h"
#include "support/TestFixture.h"

using kits::DesktopHandoff;

namespace {

class DesktopHandoffTest : public testsupport::Fixture {};

TEST_F(DesktopHandoffTest, HookAnswersForTheDesktop) {
    std::vector<std::pair<std::string, bool>> asked;
    DesktopHandoff::shared().setHook([&](const std::string& url, bool open) {
        asked.emplace_back(url, open);
        return url.rfind("line://", 0) == 0 || open;
    });
    EXPECT_TRUE(DesktopHandoff::shared().canOpenURL("line://app"));
    EXPECT_FALSE(DesktopHandoff::shared().canOpenURL("instagram://app"));
    EXPECT_TRUE(DesktopHandoff::shared().openURL("https://example.com/a?b=c&d=e"));
    EXPECT_EQ(asked,
              (std::vector<std::pair<std::string, bool>>{{"line://app", false},
                                                         {"instagram://app", false},
                                                         {"https://example.com/a?b=c&d=e", true}}));
}

TEST_F(DesktopHandoffTest, RefusedURLsNeverReachTheDesktop) {
    int calls = 0;
    DesktopHandoff::shared().setHook([&](const std::string&, bool) { return ++calls > 0; });
    const char* refused[] = {"",
                             "no scheme",
                             "-x://a",
                             "://a",
                             "file:///etc/passwd",
                             "JavaScript:alert(1)",
                             "data:text/html,hi",
                             "https://example.com/a b",
                             "https://example.com/\n--help",
                             "mailto:a@example.com\t"};
    for (const char* url : refused) {
        EXPECT_FALSE(DesktopHandoff::shared().openURL(url)) << url;
        EXPECT_FALSE(DesktopHandoff::shared().canOpenURL(url)) << url;
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(DesktopHandoff::isAcceptable("telprompt://0312345678"));
    EXPECT_TRUE(DesktopHandoff::isAcceptable("mailto:a@example.com?subject=%E3%81%82&body=x"));
    EXPECT_EQ(DesktopHandoff::scheme("LINE://app"), "line");
}

TEST_F(DesktopHandoffTest, TwitterAccountStoreHasNoAccounts) {
    kits::TwitterAccountStore store;
    std::optional<bool> granted;
    store.requestAccess([&](bool ok, const std::optional<foundation::Error>& error) {
        EXPECT_FALSE(error);
        granted = ok;
    });
    std::optional<foundation::Error> saveError;
    store.saveAccount({"1", "someone"}, "token", "secret",
                      [&](bool saved, const std::optional<foundation::Error>& error) {
                          EXPECT_FALSE(saved);
                          saveError = error;
                      });
    ASSERT_TRUE(runUntil([&] { return granted && saveError; }));
    EXPECT_TRUE(*granted);
    EXPECT_TRUE(store.accessGranted());
    EXPECT_TRUE(store.accounts().empty());
    EXPECT_EQ(saveError->code, kits::kAccountStoreNoStore);
}

}  // namespace
