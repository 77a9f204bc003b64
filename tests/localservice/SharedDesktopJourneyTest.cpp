// A shared desktop: the person signs up with Facebook, grants it a share, logs in with it again,
// logs in with Twitter and links Facebook from the account settings, on a desktop of the test's
// own (an X server, Xvfb) whose own helper (xdg-open) starts the browser and, at the end of each
// Facebook dialog, the program's desktop entry with the browser's answer, as a desktop does.
// The person also confirms an address and resets the password from the mails' links, which a mail
// reader hands to the desktop as well. Meanwhile another user of the machine (the onlooker, under
// another uid) reads every process's command line and environment about every millisecond and at
// once tries to use whatever it reads against the person's world. It can use nothing, and the
// person reaches their own member, and sets their own password, each time.

#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "NetworkSignInJourneyFixture.h"
#include "PasswordHash.h"
#include "app/account/MailLinkDataManager.h"
#include "app/account/MailLinkPasswordViewController.h"
#include "app/account/SettingSNSAccountViewController.h"
#include "app/share/LRVShareViewController.h"
#include "app/uikit/LRVToggleButton.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/DesktopEntry.h"
#include "platform/kits/HandedAddress.h"
#include "platform/kits/InstanceChannel.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/ui/Keyboard.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentSetting.h"
#include "support/RuntimeFolder.h"

namespace {

using foundation::localizedString;
using testsupport::ChildProcess;
using testsupport::EnvironmentSetting;

// A uid of nobody on this machine: the onlooker's.
constexpr const char* kOnlookerUid = "54321";

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SharedDesktopJourneyTest : public localservicetest::NetworkSignInJourneyFixture {
  protected:
    void SetUp() override {
        NetworkSignInJourneyFixture::SetUp();
        program_ = testsupport::buildOutput("lirvane");
        const auto onlooker = testsupport::buildOutput("tests/support/lirvane-onlooker");
        const std::string setpriv = testsupport::systemProgram("setpriv");
        xdgOpen_ = testsupport::systemProgram("xdg-open");
        if (!std::filesystem::exists(program_) || !std::filesystem::exists(onlooker))
            GTEST_SKIP() << "build the lirvane and lirvane-onlooker targets first";
        if (setpriv.empty() || xdgOpen_.empty() || ::geteuid() != 0)
            GTEST_SKIP() << "setpriv, xdg-open and a root test run are needed to be two users";
        display_ = testsupport::startXvfb(server_, "640x480x24");
        if (display_.empty())
            GTEST_SKIP() << "Xvfb is needed (scripts/packages.txt)";

        // The desktop: its own runtime folder, applications and choices of handlers, and a
        // browser, which is the test: the desktop starts it with what it is to open, which it
        // notes for the test to read.
        runtime_.emplace(directory_ / "runtime");
        const auto data = directory_ / "desktop-data";
        const auto config = directory_ / "desktop-config";
        std::filesystem::create_directories(data / "applications");
        std::filesystem::create_directories(config);
        browserNotes_ = directory_ / "browser-asked.txt";
        const auto browser = directory_ / "browser";
        {
            std::ofstream script(browser);
            script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << browserNotes_.string() << "'\n";
        }
        std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
        {
            std::ofstream entry(data / "applications/test-browser.desktop");
            entry << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << browser.string()
                  << " %u\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n";
            std::ofstream choices(config / "mimeapps.list");
            choices << "[Default Applications]\ntext/html=test-browser.desktop\n"
                       "x-scheme-handler/http=test-browser.desktop\n"
                       "x-scheme-handler/https=test-browser.desktop\n";
        }
        for (const auto& [name, value] : {std::pair<const char*, std::string>{"DISPLAY", display_},
                                          {"XDG_DATA_HOME", data.string()},
                                          {"XDG_CONFIG_HOME", config.string()},
                                          {"BROWSER", browser.string()}})
            settings_.push_back(std::make_unique<EnvironmentSetting>(name, value));
        // The person's program, as scripts/run starts it: the world's key in its environment.
        settings_.push_back(
            std::make_unique<EnvironmentSetting>("LIRVANE_STANDIN_OWNERKEY", world->ownerKey()));
        foundation::Config::shared().set("standIn.ownerKey", Json());
        foundation::Config::shared().takeFromEnvironment("standIn.ownerKey");
        kits::DesktopHandoff::shared().setHook(nullptr);
        // The program's desktop entry on this sandbox, the desktop's choice for its addresses.
        std::string error;
        ASSERT_FALSE(kits::DesktopEntry::install(program_, foundation::Sandbox::home(),
                                                 data / "applications", true, &error,
                                                 kits::DesktopEntry::handledSchemes())
                         .empty())
            << error;
        // This process is the person's program: it listens for what the desktop hands it.
        const std::string key = std::filesystem::absolute(foundation::Sandbox::home()).string();
        channel_ = kits::InstanceChannel::listen(key, [key](const std::string& message) {
            const auto handed = kits::HandedAddress::fromMessage(message);
            if (!kits::InstanceChannel::handToSignInOwner(handed.url, key))
                ui::Application::sharedApplication().openURLFromOutside(handed.url, std::nullopt);
        });
        ASSERT_TRUE(channel_);
        kits::PendingSignIns::shared().setOwnKey(key);

        // The other user, watching from the start.
        onlooker_ = ChildProcess::spawn(
            {setpriv, "--reuid=" + std::string(kOnlookerUid),
             "--regid=" + std::string(kOnlookerUid), "--clear-groups", onlooker.string(), "--world",
             world->service->baseURL(), "--app", "fblirvanelocal"},
            {{"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_TRUE(onlooker_.waitForLine("watching", &onlookerSaw_)) << onlookerSaw_;
    }
    void TearDown() override {
        if (onlooker_.started()) {
            // What the other user read and did, should the journey not have come to its end.
            if (HasFailure()) {
                onlooker_.send(SIGTERM);
                onlookerSaw_ += onlooker_.readAll();
                std::fprintf(stderr, "the onlooker:\n%s\n", onlookerSaw_.c_str());
            }
            onlooker_.finish(SIGKILL);
        }
        channel_.reset();
        kits::PendingSignIns::shared().setOwnKey(std::nullopt);
        settings_.clear();
        foundation::Config::shared().reload();
        NetworkSignInJourneyFixture::TearDown();
        runtime_.reset();
        if (server_.started())
            server_.finish(SIGTERM);
    }

    // What the desktop started the browser with, once more than `seen` were.
    std::string nextBrowserStart(std::size_t seen) {
        std::vector<std::string> lines;
        EXPECT_TRUE(runUntil([&] {
            lines.clear();
            std::istringstream in(contentsOf(browserNotes_));
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines.size() > seen;
        })) << "the browser was not started";
        return lines.size() > seen ? lines[seen] : "";
    }

    // As the person's browser: opens what the desktop started it with (a page that leads on, or
    // an address), presses the dialog's button `choice`, and hands the address the dialog sends
    // it to to the desktop, as a browser hands on an address of another application's.
    void answerInTheBrowser(const std::string& choice) {
        const std::string opened = nextBrowserStart(browserStarts_++);
        std::string address = opened;
        // A page (the desktop gives a browser a file's path or its address).
        if (opened.rfind("file://", 0) == 0 || opened.rfind("/", 0) == 0) {
            const std::string page =
                contentsOf(opened.rfind("file://", 0) == 0 ? opened.substr(7) : opened);
            std::smatch found;
            ASSERT_TRUE(std::regex_search(page, found, std::regex("url=([^\"]+)\""))) << page;
            address = found[1];
            for (const auto& [entity, plain] :
                 {std::pair<std::string, std::string>{"&amp;", "&"}, {"&quot;", "\""}})
                for (auto at = address.find(entity); at != std::string::npos;
                     at = address.find(entity))
                    address.replace(at, entity.size(), plain);
        }
        const std::string base = world->service->baseURL();
        ASSERT_EQ(address.rfind(base + "/facebook/dialog/oauth?", 0), 0u) << address;
        // A browser holds nothing of the world's.
        httplib::Client browser("127.0.0.1", world->service->port());
        auto dialog = localservicetest::Client::answerOf(browser.Get(
            address.substr(base.size()).c_str(), {{"Accept", "text/html,application/xhtml+xml"}}));
        ASSERT_EQ(dialog.status, 200) << dialog.body;
        const auto form = localservicetest::formWithButton(dialog.body, choice);
        ASSERT_FALSE(form.action.empty()) << "no button " << choice << " in " << dialog.body;
        auto back = localservicetest::Client::answerOf(
            browser.Post(form.action.c_str(), {{"Origin", base}},
                         net::FormURLEncoding::queryStringFromParameters(form.fields),
                         "application/x-www-form-urlencoded"));
        ASSERT_EQ(back.status, 303) << back.body;
        ASSERT_EQ(back.location.rfind("fblirvanelocal://authorize/", 0), 0u) << back.location;
        // The desktop runs the program's entry with it, which hands it to this program.
        ASSERT_TRUE(ChildProcess::run({xdgOpen_, back.location}).has_value())
            << "xdg-open did not hand on the answer";
    }

    std::int64_t member() const {
        return LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    }
    // The link in the newest mail of the world's outbox.
    std::string linkInNewestMail() {
        std::string link;
        std::filesystem::file_time_type newest;
        for (const auto& entry : std::filesystem::directory_iterator(directory_ / "outbox")) {
            std::smatch found;
            const std::string body = contentsOf(entry.path());
            if (!std::regex_search(body, found, std::regex("[a-z]+://\\S+")))
                continue;
            if (link.empty() || entry.last_write_time() > newest) {
                link = found[0];
                newest = entry.last_write_time();
            }
        }
        return link;
    }
    // As the person's mail reader: hands the mail's link to the desktop, which runs the program's
    // entry with it; the program this test is shows the password screen, where the person types
    // `password` twice.
    void setPasswordFromTheMail(const std::string& password) {
        const std::string link = linkInNewestMail();
        ASSERT_FALSE(link.empty());
        ASSERT_TRUE(ChildProcess::run({xdgOpen_, link}).has_value())
            << "xdg-open did not hand on the mail's link";
        EXPECT_EQ(link.rfind("lirvane://", 0), 0u) << link;
        std::shared_ptr<MailLinkPasswordViewController> screen;
        ASSERT_TRUE(waitFor([&] {
            screen = std::dynamic_pointer_cast<MailLinkPasswordViewController>(
                LRVUtilities::topmostViewControllerInHierarchy(window->rootViewController()));
            return screen != nullptr;
        })) << shown();
        advance(1);
        for (const char* field : {"New password", "New password again"}) {
            ASSERT_TRUE(tapOn(field));
            ASSERT_TRUE(ui::Keyboard::shared().insertText(password));
        }
        ASSERT_TRUE(tapOn(localizedString("MAIL_LINK_PASSWORD_BUTTON")));
        ASSERT_TRUE(waitFor([] { return KVTCustomAlertView::currentAlertView() != nullptr; }));
        EXPECT_EQ(KVTCustomAlertView::currentAlertView()->message(),
                  std::optional<std::string>(localizedString("MAIL_LINK_PASSWORD_DONE")));
        advance(1);
        ASSERT_TRUE(tapOn(localizedString("ALERT_BUTTON_OK")));
        ASSERT_TRUE(waitFor([&] { return !screen->view()->window(); }));
    }
    bool passwordIs(std::int64_t member, const std::string& password) {
        auto hash = db().text("SELECT password_hash FROM members WHERE id = ?", {member});
        return hash && localservice::PasswordHash::verify(password, *hash);
    }
    // What the other user read, and that it could use none of it.
    void expectTheOnlookerUsedNothing(const std::string& sawOnALine, int atLeastTried) {
        onlooker_.send(SIGTERM);
        onlookerSaw_ += onlooker_.readAll();
        EXPECT_EQ(onlooker_.finish(), 0) << onlookerSaw_;
        EXPECT_NE(onlookerSaw_.find(sawOnALine), std::string::npos)
            << "the onlooker did not see what the desktop handed on:\n"
            << onlookerSaw_;
        EXPECT_NE(onlookerSaw_.find("usable 0\n"), std::string::npos)
            << "the onlooker used something it read:\n"
            << onlookerSaw_;
        std::smatch tried;
        ASSERT_TRUE(std::regex_search(onlookerSaw_, tried, std::regex("(\\d+) uses tried")))
            << onlookerSaw_;
        std::smatch summary;
        if (std::regex_search(onlookerSaw_, summary, std::regex("summary: [^\n]*")))
            std::printf("the onlooker's %s\n", summary.str().c_str());
        EXPECT_GE(std::stoi(tried[1]), atLeastTried) << onlookerSaw_;
    }
    std::int64_t members() { return db().integer("SELECT COUNT(*) FROM members").value_or(-1); }

    std::filesystem::path program_;
    std::string xdgOpen_;
    std::string display_;
    ChildProcess server_;
    ChildProcess onlooker_;
    std::string onlookerSaw_;
    std::optional<testsupport::RuntimeFolder> runtime_;
    std::vector<std::unique_ptr<EnvironmentSetting>> settings_;
    std::unique_ptr<kits::InstanceChannel> channel_;
    std::filesystem::path browserNotes_;
    std::size_t browserStarts_ = 0;
};

TEST_F(SharedDesktopJourneyTest, AnotherUserReadingEveryCommandLineCanUseNothing) {
    // Signs up with Facebook: a new member with a new Facebook identity.
    world->signUp("Bob");
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tapOn(localizedString("ROM_HOME_BUTTON_TITLE_FACEBOOK")));
    ASSERT_NO_FATAL_FAILURE(answerInTheBrowser("Continue as a new Facebook member"));
    ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    ASSERT_NO_FATAL_FAILURE(expectMemberOf("facebook"));
    const std::int64_t alice = member();
    const std::string name =
        db().text("SELECT facebook_name FROM members WHERE id = ?", {alice}).value_or("");
    ASSERT_FALSE(name.empty());

    // Grants Facebook a share: the share screen's switch asks the dialog again, as herself.
    {
        auto share = openShare();
        ASSERT_TRUE(share);
        ASSERT_TRUE(tapOn("Facebook"));
        ASSERT_NO_FATAL_FAILURE(answerInTheBrowser("Continue as " + name));
        ASSERT_TRUE(waitFor([&] { return share->facebookToggleButton()->on(); })) << shown();
        ASSERT_TRUE(tapOn(localizedString("C_POST_SHARE")));
        ASSERT_TRUE(waitFor([&] {
            return db().integer("SELECT COUNT(*) FROM posts WHERE member_id = ?", {alice}) == 1;
        })) << shown();
    }

    // Logs out and in again with Facebook: the page offers her own identity, and she is back.
    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(tapNetworkButton("ROM_HOME_BUTTON_TITLE_FACEBOOK"));
    ASSERT_NO_FATAL_FAILURE(answerInTheBrowser("Continue as " + name));
    ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    ASSERT_TRUE(waitFor([&] { return member() == alice; })) << shown();

    // Logs out and in with Twitter, in the program's own page: another member of hers.
    ASSERT_NO_FATAL_FAILURE(logOut());
    const std::int64_t before = members();
    ASSERT_NO_FATAL_FAILURE(tapNetworkButton("ROM_HOME_BUTTON_TITLE_TWITTER"));
    ASSERT_NO_FATAL_FAILURE(authorizeOnTwitterAs("Authorize app as a new Twitter member"));
    ASSERT_NO_FATAL_FAILURE(finishOnHome());
    const std::int64_t tom = member();
    EXPECT_EQ(members(), before + 1);
    EXPECT_NE(tom, alice);

    // Links Facebook to it from the account settings, as a new Facebook identity.
    ASSERT_TRUE(tapOn(localizedString("SNS_TAB_MENU_OTHER")));
    ASSERT_TRUE(
        waitFor([&] { return find(localizedString("SETTINGSNS_SETTING_TITLE")) != nullptr; }));
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_SETTING_TITLE")));
    ASSERT_TRUE(
        waitFor([&] { return find(localizedString("SETTINGSNS_ACCOUNT_TITLE")) != nullptr; }));
    ASSERT_TRUE(tapOn(localizedString("SETTINGSNS_ACCOUNT_TITLE")));
    ASSERT_TRUE(waitFor([&] { return find(localizedString("LOGOUT_CHANGE_USER")) != nullptr; }));
    advance(1);
    ASSERT_TRUE(waitFor([] { return !ui::ProgressOverlay::isVisible(); }));
    ASSERT_TRUE(tapOn(localizedString("SETTING_MENU_FACEBOOK")));
    ASSERT_NO_FATAL_FAILURE(answerInTheBrowser("Continue as a new Facebook member"));
    ASSERT_NO_FATAL_FAILURE(confirmFacebookAccount());
    ASSERT_TRUE(waitFor([&] {
        return db().text("SELECT facebook_id FROM members WHERE id = ?", {tom}).has_value();
    })) << shown();
    EXPECT_EQ(member(), tom);
    EXPECT_NE(db().text("SELECT facebook_id FROM members WHERE id = ?", {tom}),
              db().text("SELECT facebook_id FROM members WHERE id = ?", {alice}));

    // What the other user read, and what came of each use it tried.
    expectTheOnlookerUsedNothing("fblirvanelocal://authorize", 4);
}

TEST_F(SharedDesktopJourneyTest, AMailsLinkReadByAnotherUserSetsNoPassword) {
    ASSERT_NO_FATAL_FAILURE(signUp("Hanako"));
    const std::int64_t hanako = member();
    ASSERT_NO_FATAL_FAILURE(launch());

    // She registers her address; the confirmation mail's link goes through the desktop.
    std::optional<bool> sent;
    LRVAccountManager::registerSNSEmailAddress(
        "hanako@example.com", [&] { sent = true; }, [&] { sent = false; }, nullptr,
        [&](const foundation::Error&) { sent = false; });
    ASSERT_TRUE(waitFor([&] { return sent.has_value(); }));
    ASSERT_TRUE(*sent);
    ASSERT_NO_FATAL_FAILURE(setPasswordFromTheMail("first1pass"));
    EXPECT_TRUE(passwordIs(hanako, "first1pass"));
    EXPECT_EQ(db().text("SELECT email FROM members WHERE id = ? AND email_verified = 1", {hanako}),
              std::optional<std::string>("hanako@example.com"));

    // Logged out, she asks for the reset mail and sets a new password from its link.
    std::optional<bool> out;
    LRVAccountManager::logoutUserWithCompletion([&] { out = true; }, [&] { out = false; },
                                                [&](const foundation::Error&) { out = false; });
    ASSERT_TRUE(waitFor([&] { return out.has_value(); }));
    ASSERT_TRUE(*out);
    std::optional<bool> mailed;
    MailLinkDataManager::setupPasswordWithEmailAddress(
        "hanako@example.com", [&](const Json&) { mailed = true; },
        [&](const foundation::Error&) { mailed = false; });
    ASSERT_TRUE(waitFor([&] { return mailed.has_value(); }));
    ASSERT_TRUE(*mailed);
    ASSERT_NO_FATAL_FAILURE(setPasswordFromTheMail("second2pass"));
    EXPECT_TRUE(passwordIs(hanako, "second2pass"));

    // The other user read both links on the desktop's command lines and spent neither.
    expectTheOnlookerUsedNothing("lirvane://x/oth_etc_pass_resend_lirvane_btn/", 6);
    EXPECT_TRUE(passwordIs(hanako, "second2pass"));
}

}  // namespace
