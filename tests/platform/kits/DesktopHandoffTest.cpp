#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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
        return url.rfind("mailto:", 0) == 0 || open;
    });
    EXPECT_TRUE(DesktopHandoff::shared().canOpenURL("mailto:a@example.com"));
    EXPECT_FALSE(DesktopHandoff::shared().canOpenURL("http://example.com/"));
    EXPECT_TRUE(DesktopHandoff::shared().openURL("https://example.com/a?b=c&d=e"));
    EXPECT_EQ(asked,
              (std::vector<std::pair<std::string, bool>>{{"mailto:a@example.com", false},
                                                         {"http://example.com/", false},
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
                             "line://app",
                             "instagram://app",
                             "telprompt://0312345678",
                             "itms-apps://itunes.example/app",
                             "x-scheme-handler:whatever",
                             "https://example.com/a b",
                             "https://example.com/\n--help",
                             "mailto:a@example.com\t"};
    for (const char* url : refused) {
        EXPECT_FALSE(DesktopHandoff::shared().openURL(url)) << url;
        EXPECT_FALSE(DesktopHandoff::shared().canOpenURL(url)) << url;
    }
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(DesktopHandoff::isAcceptable("mailto:a@example.com?subject=%E3%81%82&body=x"));
    EXPECT_TRUE(DesktopHandoff::isAcceptable("HTTPS://example.com/"));
    EXPECT_EQ(DesktopHandoff::scheme("LINE://app"), "line");
}

// A mail client may honour "attach=" and headers of a mailto URL: only the draft goes.
TEST_F(DesktopHandoffTest, AMailAddressIsHandedOnWithItsRecipientSubjectAndBodyOnly) {
    std::vector<std::string> opened;
    DesktopHandoff::shared().setHook([&](const std::string& url, bool open) {
        if (open)
            opened.push_back(url);
        return true;
    });
    const std::pair<const char*, const char*> cases[] = {
        {"mailto:a@example.com", "mailto:a@example.com"},
        {"mailto:a@example.com?subject=Hi&body=x%20y",
         "mailto:a@example.com?subject=Hi&body=x%20y"},
        {"mailto:a@example.com?attach=/home/me/.ssh/id_rsa&body=x", "mailto:a@example.com?body=x"},
        {"mailto:a@example.com?Attachment=%2Fetc%2Fshadow", "mailto:a@example.com"},
        {"MAILTO:a@example.com?bcc=b@example.com&SUBJECT=s&x-header=1&cc=c@example.com#f",
         "MAILTO:a@example.com?SUBJECT=s"},
        {"https://example.com/?attach=1", "https://example.com/?attach=1"},
    };
    for (const auto& [given, handed] : cases) {
        opened.clear();
        EXPECT_TRUE(DesktopHandoff::shared().openURL(given)) << given;
        ASSERT_EQ(opened.size(), 1u) << given;
        EXPECT_EQ(opened[0], handed) << given;
    }
}

TEST_F(DesktopHandoffTest, TheHelperGetsTheURLAsItsOneArgumentAndIsNotWaitedFor) {
    // A stand-in for xdg-open on the path: it writes what it was given.
    auto bin = sandbox() / "bin";
    std::filesystem::create_directories(bin);
    auto record = sandbox() / "handed.txt";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string()
               << ".part' && mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    const std::string url = "https://example.com/a?b=c&d=$(touch x);e f";
    EXPECT_FALSE(DesktopHandoff::shared().openURL(url));  // the space refuses it
    const std::string clean = "https://example.com/a?b=c&d=$(id)`id`;x";
    EXPECT_TRUE(DesktopHandoff::shared().openURL(clean));
    ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    std::string handed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(handed, "1|" + clean);
    ::setenv("PATH", path.c_str(), 1);
}

TEST_F(DesktopHandoffTest, WithoutTheHelperNothingOpens) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (sandbox() / "empty").c_str(), 1);
    EXPECT_FALSE(DesktopHandoff::shared().openURL("https://example.com/"));
    ::setenv("PATH", path.c_str(), 1);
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
