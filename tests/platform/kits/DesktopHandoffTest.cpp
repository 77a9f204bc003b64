/*
 * Checks how addresses leave the program for the desktop: which URLs are taken, what a mail draft
 * keeps, how a web address reaches the browser through a private page, and when such pages go.
 * Several cases set a hook on the shared DesktopHandoff, which answers in the desktop's place and
 * gets the URL with a flag, true for openURL and false for canOpenURL. Others let the real path
 * run against a script on PATH, or against a PATH without the helper. SchemeHandlers, LaunchPage
 * and PendingSignIns are also called directly. Shared objects and environment variables outlive a
 * single call, so the cases that change PATH, HOME or the XDG variables put them back.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/kits/DesktopHandoff.h"
#include "platform/kits/LaunchPage.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/kits/SchemeHandlers.h"
#include "platform/kits/TwitterAccountStore.h"
#include "support/RuntimeFolder.h"
#include "support/TestFixture.h"

using kits::DesktopHandoff;

namespace {

// Adds nothing to the common fixture; the cases lean on its sandbox(), runUntil() and advance().
class DesktopHandoffTest : public testsupport::Fixture {};

TEST_F(DesktopHandoffTest, HookAnswersForTheDesktop) {
    // Keeps the calls in order, each with its flag, so the comparison at the end shows both what
    // was asked and how it was asked.
    std::vector<std::pair<std::string, bool>> asked;
    DesktopHandoff::shared().setHook([&](const std::string& url, bool open) {
        asked.emplace_back(url, open);
        // The answer depends on both arguments: a mailto URL is accepted even when only asked
        // about, a web address only when opened. The three results below can therefore come only
        // from the hook's own return value being passed back.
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

// A refused URL is turned down before the hook is consulted, for opening and for asking alike. The
// counter proves it, because a false result alone could also have come from the desktop.
TEST_F(DesktopHandoffTest, RefusedURLsNeverReachTheDesktop) {
    // A desktop with no application installed.
    DesktopHandoff::shared().setApplicationsFolders(std::vector<std::filesystem::path>{});
    int calls = 0;
    // Answers true from the first call on, so a URL that slipped through would fail its
    // expectation as well as the count.
    DesktopHandoff::shared().setHook([&](const std::string&, bool) { return ++calls > 0; });
    // The rows cover a missing or malformed scheme, schemes that are not handed on (in mixed case
    // too), and acceptable schemes spoiled by a space, a newline or a tab further along.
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
    // Percent escapes are printable characters, so an encoded subject passes where a raw space
    // would not. The scheme is matched without regard to case, and scheme() returns it in lower
    // case.
    EXPECT_TRUE(DesktopHandoff::isAcceptable("mailto:a@example.com?subject=%E3%81%82&body=x"));
    EXPECT_TRUE(DesktopHandoff::isAcceptable("HTTPS://example.com/"));
    EXPECT_EQ(DesktopHandoff::scheme("LINE://app"), "line");
}

// A mail client may honour "attach=" and headers of a mailto URL: only the draft goes.
// An application installed on the desktop declares the URL schemes it opens in its desktop
// entry: asking whether such a URL can be opened says whether the application is there, and
// the URL is still not handed on.
TEST_F(DesktopHandoffTest, OtherSchemesCanBeOpenedWhenAnInstalledApplicationDeclaresThem) {
    // The two folders play the user's and the system's application folders, so the entries
    // installed on the machine running the test have no influence.
    const auto user = sandbox().parent_path() / "data" / "applications";
    const auto system = sandbox().parent_path() / "system" / "applications";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(system / "vendor");
    // The stream is a temporary, closed at the end of the statement, so the entry is complete on
    // disk before the next question is asked.
    auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path) << text;
    };
    // The scheme is the second item of the list, behind an ordinary MIME type.
    write(user / "puzzle.desktop",
          "[Desktop Entry]\nType=Application\nName=Puzzle\nExec=puzzle %u\n"
          "MimeType=text/plain;x-scheme-handler/lirvanepuzzle;\n");
    // Three variations at once: the entry lies in a subfolder, its list has no closing semicolon,
    // and its scheme has a capital that must still match "line".
    write(system / "vendor" / "chat.desktop",
          "[Desktop Entry]\nName=Chat\nMimeType=x-scheme-handler/Line\n");
    write(system / "gone.desktop",
          "[Desktop Entry]\nHidden=true\nMimeType=x-scheme-handler/instagram;\n");
    write(system / "notes.txt", "[Desktop Entry]\nMimeType=x-scheme-handler/notes;\n");
    // Stays at zero to the end: the answers come from the entries, and the refused openURL calls
    // do not reach the hook either.
    int calls = 0;
    auto& desktop = DesktopHandoff::shared();
    desktop.setHook([&](const std::string&, bool) { return ++calls > 0; });
    desktop.setApplicationsFolders(std::vector<std::filesystem::path>{user, system});
    EXPECT_TRUE(desktop.canOpenURL("lirvanepuzzle://"));
    EXPECT_TRUE(desktop.canOpenURL("LirvanePuzzle://level/2"));
    EXPECT_TRUE(desktop.canOpenURL("line://app"));
    EXPECT_FALSE(desktop.canOpenURL("instagram://app")) << "a hidden entry is a removed one";
    EXPECT_FALSE(desktop.canOpenURL("notes://x")) << "only desktop entries count";
    EXPECT_FALSE(desktop.canOpenURL("otherapp://x"));
    EXPECT_FALSE(desktop.canOpenURL("://x"));
    // The same URL was answered with true by canOpenURL above; being openable by an installed
    // application does not make it one that is handed on.
    EXPECT_FALSE(desktop.openURL("lirvanepuzzle://"));
    EXPECT_FALSE(desktop.openURL("line://app"));
    EXPECT_EQ(calls, 0);

    // Installing the application later is seen at the next question.
    EXPECT_FALSE(desktop.canOpenURL("camera+://x"));
    // The folders are not set again after this write, so the second question has to look at the
    // disk anew instead of reusing the false it gave before.
    write(user / "camera.desktop", "[Desktop Entry]\nMimeType=x-scheme-handler/camera+;\n");
    EXPECT_TRUE(desktop.canOpenURL("camera+://x"));
}

// Calls declares() on entry texts directly, with no files or folders involved.
TEST(SchemeHandlers, ReadsOnlyTheDesktopEntryGroupOfAnEntry) {
    using kits::SchemeHandlers;
    // One row is the whole text of an entry, the scheme asked for and the expected answer. A
    // scheme must match in full: an entry listing "ab" does not declare "a". Hidden=true wins even
    // when it stands after the MimeType line, while Hidden=false changes nothing. Carriage returns
    // and spaces around the equals sign and the semicolon are ignored, and an empty scheme is not
    // declared by an entry with a list.
    struct Case {
        const char* text;
        const char* scheme;
        bool declared;
    } cases[] = {
        {"[Desktop Entry]\nMimeType=x-scheme-handler/a;x-scheme-handler/b;\n", "b", true},
        {"[Desktop Entry]\r\nMimeType = x-scheme-handler/a ; \r\n", "a", true},
        {"[Desktop Entry]\nMimeType=x-scheme-handler/ab;\n", "a", false},
        {"[Desktop Entry]\nMimeType=x-scheme-handler/a\nHidden=true\n", "a", false},
        {"[Desktop Entry]\nHidden=false\nMimeType=x-scheme-handler/a\n", "a", true},
        {"[Desktop Action New]\nMimeType=x-scheme-handler/a;\n", "a", false},
        // A later group is not the entry: what it lists or hides counts for nothing.
        {"[Desktop Entry]\nName=x\n[Desktop Action New]\nMimeType=x-scheme-handler/a;\n", "a",
         false},
        {"[Desktop Entry]\nMimeType=x-scheme-handler/a;\n[Desktop Action New]\nHidden=true\n", "a",
         true},
        {"MimeType=x-scheme-handler/a;\n[Desktop Entry]\nName=x\n", "a", false},
        {"[Desktop Entry]\n# MimeType=x-scheme-handler/a;\n", "a", false},
        {"[Desktop Entry]\nMimeType=x-scheme-handler/a;\n", "", false},
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SchemeHandlers::declares(c.text, c.scheme), c.declared) << c.text;
}

// Sets the variables to known values, then removes two of them to see the defaults, and finally
// restores what was there.
TEST(SchemeHandlers, TheDesktopsFoldersComeFromItsVariables) {
    using kits::SchemeHandlers;
    const char* saved[] = {std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                           std::getenv("HOME")};
    // getenv points into the environment, which setenv may change, so the texts are copied before
    // the first change. The saved pointers serve afterwards only to tell an unset variable from an
    // empty one.
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                saved[2] ? saved[2] : ""};
    ::setenv("XDG_DATA_HOME", "/u/data", 1);
    ::setenv("XDG_DATA_DIRS", "/s/one:relative:/s/two", 1);
    // The user's folder comes first and the others follow in the order of their list, each with
    // "applications" appended. The entry "relative" is dropped because it is not an absolute path.
    EXPECT_EQ(SchemeHandlers::applicationsFolders(),
              (std::vector<std::filesystem::path>{"/u/data/applications", "/s/one/applications",
                                                  "/s/two/applications"}));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
    ::setenv("HOME", "/h", 1);
    // With both variables unset, the user's folder is derived from HOME, so "/h" gives
    // "/h/.local/share/applications", followed by the two standard system folders.
    EXPECT_EQ(SchemeHandlers::applicationsFolders(),
              (std::vector<std::filesystem::path>{"/h/.local/share/applications",
                                                  "/usr/local/share/applications",
                                                  "/usr/share/applications"}));
    const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "HOME"};
    for (int i = 0; i < 3; ++i) {
        // A variable that was unset is removed again, since setting it to an empty text would
        // leave a different environment for the tests that follow.
        if (saved[i])
            ::setenv(names[i], keep[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

// Opens mail addresses with extra fields and compares what the hook receives with the address as
// given.
TEST_F(DesktopHandoffTest, AMailAddressIsHandedOnWithItsRecipientSubjectAndBodyOnly) {
    std::vector<std::string> opened;
    DesktopHandoff::shared().setHook([&](const std::string& url, bool open) {
        // Only openings are recorded, so a canOpenURL question made along the way would not
        // disturb the count of one below.
        if (open)
            opened.push_back(url);
        return true;
    });
    // Each pair is the address given and the address handed on. In the longest row bcc, x-header,
    // cc and the fragment go, and "SUBJECT=s" stays with its capitals. When no field is left the
    // question mark goes too, as in the Attachment row. The last row shows that a web address
    // keeps its "attach" field.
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
        // The hook writes to the same vector for all rows, so it is emptied for the count to speak
        // of this row alone.
        opened.clear();
        EXPECT_TRUE(DesktopHandoff::shared().openURL(given)) << given;
        ASSERT_EQ(opened.size(), 1u) << given;
        EXPECT_EQ(opened[0], handed) << given;
    }
}

// The helper gets one argument and is not waited for. A web address is not that argument:
// every user of the machine reads the command lines of the helper and of the browser it starts,
// and an address may carry what unlocks something (a sign-in's ticket). The argument is a page
// in the user's private runtime folder (0700, the page 0600) that leads the browser to it; a
// mail draft goes as it is.
TEST_F(DesktopHandoffTest, TheHelperGetsAPrivatePageLeadingToTheAddressAndIsNotWaitedFor) {
    // The page is expected below this folder, so it is set up before the first address is opened
    // and stays until the test ends.
    testsupport::RuntimeFolder runtime(sandbox() / "runtime");
    // A stand-in for xdg-open on the path: it writes what it was given.
    auto bin = sandbox() / "bin";
    std::filesystem::create_directories(bin);
    auto record = sandbox() / "handed.txt";
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(bin / "xdg-open");
        // Writes the number of arguments, a bar and the first argument. The text goes to a ".part"
        // file that is then renamed, so the record appears only once it is complete and the
        // waiting test cannot read half of it.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string()
               << ".part' && mv '" << record.string() << ".part' '" << record.string() << "'\n";
    }
    // Without the execute permission the search along PATH would not find a runnable helper here.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    // Waits for the record, reads it and deletes it, so the next call waits for the next run of
    // the helper instead of finding the old text.
    auto handed = [&] {
        EXPECT_TRUE(runUntil([&] { return std::filesystem::exists(record); }));
        std::ifstream in(record);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(record);
        return text;
    };
    const std::string url = "https://example.com/a?b=c&d=$(touch x);e f";
    EXPECT_FALSE(DesktopHandoff::shared().openURL(url));  // the space refuses it
    // Full of characters a shell or an HTML page would treat specially, but without a space, so it
    // is accepted.
    const std::string clean = "https://example.com/a?owner_ticket=0123&d=$(id)`id`;x\"'<>";
    EXPECT_TRUE(DesktopHandoff::shared().openURL(clean));
    const std::string argument = handed();
    // The leading "1|" is the script's argument count; the rest is the start of a file address
    // inside the runtime folder.
    const std::string prefix = "1|file://" + (runtime.path() / "lirvane/open-").string();
    ASSERT_EQ(argument.rfind(prefix, 0), 0u) << argument;
    EXPECT_EQ(argument.find("owner_ticket"), std::string::npos);
    const std::filesystem::path page = argument.substr(9);
    EXPECT_EQ(page.extension(), ".html");
    EXPECT_EQ(std::filesystem::status(page).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(page.parent_path()).permissions(),
              std::filesystem::perms::owner_all);
    // Reading the destination back gives the exact address, so its quotes, backticks and angle
    // brackets survive being written into the page.
    EXPECT_EQ(kits::LaunchPage::destinationOf(page), clean);
    // A mail draft carries nothing to keep back: it goes as it is.
    EXPECT_TRUE(DesktopHandoff::shared().openURL("mailto:a@example.com?subject=Hi"));
    EXPECT_EQ(handed(), "1|mailto:a@example.com?subject=Hi");
    ::setenv("PATH", path.c_str(), 1);
}

// Pages the browser could have read long ago go when the next is written; the others stay.
TEST_F(DesktopHandoffTest, OldLaunchPagesGoWhenTheNextIsWritten) {
    testsupport::RuntimeFolder runtime(sandbox() / "runtime");
    const auto first = kits::LaunchPage::write("https://example.com/1");
    const auto second = kits::LaunchPage::write("https://example.com/2");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Ages are counted from the file system's clock, the one last_write_time works with, not from
    // the fixture's.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(
        first, now - std::chrono::seconds(static_cast<int>(kits::LaunchPage::kKeptSeconds) + 1));
    // Five seconds short of the limit rather than one, which leaves room for the test's own
    // running time before the next write.
    std::filesystem::last_write_time(
        second, now - std::chrono::seconds(static_cast<int>(kits::LaunchPage::kKeptSeconds) - 5));
    const auto third = kits::LaunchPage::write("https://example.com/3");
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_EQ(kits::LaunchPage::destinationOf(third), "https://example.com/3");
}

// A page goes once the browser has had its time to read it, on the program's clock; one that
// leads to a sign-in goes as soon as that sign-in ends, and the others stay.
TEST_F(DesktopHandoffTest, ALaunchPageGoesAfterItsTimeOrWithItsSignIn) {
    testsupport::RuntimeFolder runtime(sandbox() / "runtime");
    auto& pending = kits::PendingSignIns::shared();
    const auto plain = kits::LaunchPage::write("https://example.com/help");
    ASSERT_FALSE(plain.empty());
    // The plain page is now 30 seconds old, and those written next start at this point. From here
    // the moments checked are 59, 61 and 91 seconds: the plain page goes between the first two,
    // and the later pages, due at 90, are gone by the third.
    advance(30);
    pending.add("state-one");
    pending.add("state-two");
    const auto one = kits::LaunchPage::write("https://example.com/dialog?state=state-one&x=1");
    const auto two = kits::LaunchPage::write("https://example.com/dialog?x=2#state=state-two");
    // A state nobody waits on is no sign-in of this program's.
    const auto stranger = kits::LaunchPage::write("https://example.com/dialog?state=nobodys");
    for (const auto& page : {one, two, stranger})
        ASSERT_FALSE(page.empty());

    // The page goes within this call; nothing is run or waited for before the check.
    pending.remove("state-one");
    EXPECT_FALSE(std::filesystem::exists(one)) << "its sign-in ended";
    EXPECT_TRUE(std::filesystem::exists(two));
    EXPECT_TRUE(std::filesystem::exists(stranger));
    EXPECT_TRUE(std::filesystem::exists(plain));

    advance(29);
    EXPECT_TRUE(std::filesystem::exists(plain)) << "a second before its time";
    advance(2);
    EXPECT_FALSE(std::filesystem::exists(plain));
    EXPECT_TRUE(std::filesystem::exists(two));
    EXPECT_TRUE(std::filesystem::exists(stranger));
    advance(30);
    EXPECT_FALSE(std::filesystem::exists(two)) << "a sign-in still waiting, the page read";
    EXPECT_FALSE(std::filesystem::exists(stranger));
    // The page is already gone; this takes the remaining entry out of the shared object.
    pending.remove("state-two");
}

// What programs that ended left behind goes at the next start, once it is old enough that the
// browser read it; a page another running program wrote just now stays, and so does what is
// not a page.
TEST_F(DesktopHandoffTest, OldLaunchPagesGoAtTheStart) {
    testsupport::RuntimeFolder runtime(sandbox() / "runtime");
    const auto folder = runtime.path() / "lirvane";
    std::filesystem::create_directories(folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    const int kept = static_cast<int>(kits::LaunchPage::kKeptSeconds);
    // A file to leave in the folder: its name, its age in seconds and whether it should survive.
    struct Left {
        const char* name;
        int age;
        bool stays;
    };
    // Only a name of "open-", hexadecimal digits and ".html" counts as a page, and then the age
    // decides. The last three rows are a day old and stay for their names alone: another prefix,
    // no digits, another extension.
    const Left left[] = {
        {"open-0123456789abcdef.html", kept + 1, false},
        {"open-fedcba9876543210.html", 3600 * 24, false},
        {"open-00112233445566ff.html", kept - 5, true},
        {"signin-0123456789abcdef", 3600 * 24, true},
        {"open-.html", 3600 * 24, true},
        {"open-0123456789abcdef.htm", 3600 * 24, true},
    };
    for (const auto& file : left) {
        std::ofstream(folder / file.name) << "x";
        // The time is set after the temporary stream has closed, because writing would give the
        // file a fresh one.
        std::filesystem::last_write_time(folder / file.name, now - std::chrono::seconds(file.age));
    }
    kits::LaunchPage::removeOld();
    for (const auto& file : left)
        EXPECT_EQ(std::filesystem::exists(folder / file.name), file.stays) << file.name;
}

TEST_F(DesktopHandoffTest, WithoutTheHelperNothingOpens) {
    // Copied before PATH is changed, since the pointer from getenv need not stay valid after
    // setenv.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (sandbox() / "empty").c_str(), 1);
    // PATH names one folder that the test does not create, so there is no helper to find and
    // openURL reports the failure to its caller.
    EXPECT_FALSE(DesktopHandoff::shared().openURL("https://example.com/"));
    ::setenv("PATH", path.c_str(), 1);
}

// Access is granted, yet the list of accounts is empty and saving one fails with a code of its
// own.
TEST_F(DesktopHandoffTest, TwitterAccountStoreHasNoAccounts) {
    kits::TwitterAccountStore store;
    // An optional tells "not answered yet" from "answered with no", so the wait below ends on the
    // answer itself.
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
    // Both callbacks write to locals of this test, so it waits for the two of them; the assertion
    // also guards the dereferences that follow.
    ASSERT_TRUE(runUntil([&] { return granted && saveError; }));
    EXPECT_TRUE(*granted);
    EXPECT_TRUE(store.accessGranted());
    EXPECT_TRUE(store.accounts().empty());
    EXPECT_EQ(saveError->code, kits::kAccountStoreNoStore);
}

}  // namespace
