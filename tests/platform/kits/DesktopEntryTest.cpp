/*
 * Tests the desktop entry through which a desktop starts the program for the address schemes it
 * handles. The first tests check the text itself; the install tests then compare the file on disk
 * with what text() gives for the same arguments, and look at modes, icons and leftovers. Files are
 * written below sandbox(). The configuration, the main bundle's resource path and the umask belong
 * to the whole process, so the tests that replace the last two put them back before asserting on
 * the results.
 */
#include "platform/kits/DesktopEntry.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "support/TestFixture.h"

namespace {

using kits::DesktopEntry;

class DesktopEntryTest : public testsupport::Fixture {};

TEST_F(DesktopEntryTest, TheEntryDeclaresTheSchemeAndRunsTheProgramOnItsSandbox) {
    const std::string text =
        DesktopEntry::text("/opt/lirvane/lirvane", "/home/me/.local/share/lirvane");
    // A backward search from position 0 can match only at the very start, so the group heading has
    // to be the first line. The searches below carry a line break at both ends, so each matches a
    // whole line and not a piece of a longer one.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=x-scheme-handler/lirvane;\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=/opt/lirvane/lirvane --home /home/me/.local/share/lirvane %u\n"),
              std::string::npos)
        << text;
}

// The browser ends a Facebook sign-in on "fb<appID>:", which the entry declares beside
// lirvane: when an application is configured.
TEST_F(DesktopEntryTest, TheFacebookCallbackSchemeIsDeclaredForAPlainApplicationIdentifier) {
    // An identifier becomes a scheme only when it is plain. A semicolon separates items in
    // MimeType, so "12;x-scheme-handler/http" taken as it is would give
    // "x-scheme-handler/fb12;x-scheme-handler/http;" and claim every http address. An empty or
    // refused identifier leaves the program's own scheme standing alone.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {"lirvane"}},
        {"lirvanelocal", {"lirvane", "fblirvanelocal"}},
        {"1234567890", {"lirvane", "fb1234567890"}},
        {"12;x-scheme-handler/http", {"lirvane"}},
        {"a b", {"lirvane"}},
    };
    for (const auto& [appID, schemes] : cases) {
        // handledSchemes() takes no argument and reads the identifier from the shared
        // configuration, so it has to be set before each call.
        foundation::Config::shared().set("facebook.appID", std::string(appID));
        EXPECT_EQ(DesktopEntry::handledSchemes(), schemes) << appID;
    }
    EXPECT_NE(DesktopEntry::text("/p", "/h", {"lirvane", "fbx"})
                  .find("\nMimeType=x-scheme-handler/lirvane;x-scheme-handler/fbx;\n"),
              std::string::npos);
}

TEST_F(DesktopEntryTest, APathWithASpaceIsQuotedAndOneWithoutIsNot) {
    const std::string text =
        DesktopEntry::text("/opt/my apps/lirvane", "/home/me/My Pictures/lirvane");
    // Each path is quoted by itself. Quotes round the whole command would make it one argument,
    // and %u has to stay outside them for the desktop to put the address there.
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/lirvane\" --home \"/home/me/My Pictures/lirvane\" "
                        "%u\n"),
              std::string::npos)
        << text;
}

TEST_F(DesktopEntryTest, ExecArgumentsAreQuotedOnlyForReservedCharactersAndEscaped) {
    // Two layers of escaping add up. Inside quotes a backslash goes before a double quote,
    // backtick, dollar or backslash; then the entry's string format doubles each backslash. So a"b
    // becomes a\"b and then a\\"b, and one backslash in a path ends as four. A percent sign starts
    // a field code such as %u, so it is doubled, which needs no quotes. An empty argument must be
    // written as a pair of quotes or it would vanish from the command.
    const std::pair<const char*, const char*> cases[] = {
        {"/plain/path", "/plain/path"},
        {"/a-b_c.d+e,f@g=h:i/x", "/a-b_c.d+e,f@g=h:i/x"},
        {"", "\"\""},
        {"/tab\tx", "\"/tab\tx\""},
        {"/semi;colon", "\"/semi;colon\""},
        {"/~user/x", "\"/~user/x\""},
        {"/star*", "\"/star*\""},
        {"/single'quote", "\"/single'quote\""},
        {"/with space/x", "\"/with space/x\""},
        {"/100%/x", "/100%%/x"},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/$HOME/`id`", "\"/\\\\$HOME/\\\\`id\\\\`\""},
        {"/back\\slash", "\"/back\\\\\\\\slash\""},
    };
    for (const auto& [argument, expected] : cases)
        EXPECT_EQ(DesktopEntry::execArgument(argument), expected) << argument;
}

TEST_F(DesktopEntryTest, InstallWritesTheEntryIntoTheApplicationsFolder) {
    const auto folder = sandbox() / "applications";
    std::string error;
    const std::vector<std::string> schemes{"lirvane", "fblirvanelocal"};
    const auto path =
        DesktopEntry::install("/opt/lirvane/lirvane", sandbox(), folder, false, &error, schemes);
    ASSERT_EQ(path, folder / "lirvane.desktop") << error;
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), DesktopEntry::text("/opt/lirvane/lirvane", sandbox(), schemes));
    // An empty folder path means there is nowhere to install: the result is an empty path and the
    // reason is in error.
    EXPECT_TRUE(DesktopEntry::install("x", sandbox(), {}, false, &error).empty());
    EXPECT_FALSE(error.empty());
}

// Whoever may write the entry or its folder chooses what the desktop runs for every lirvane:
// address, so neither is left writable by others, whatever the umask.
TEST_F(DesktopEntryTest, TheEntryAndItsFoldersAreNotWritableByOthersUnderAnOpenUmask) {
    const auto base = sandbox() / "data";
    const auto folder = base / "share/applications";
    std::filesystem::create_directories(sandbox() / "wide");
    // Set explicitly, because the mode given by create_directories is cut down by the umask in
    // force at that moment.
    std::filesystem::permissions(sandbox() / "wide", std::filesystem::perms::all);
    // With a umask of 0 nothing is taken from the modes install() asks for, so the results show
    // its own choice. The old mask is restored before the assertions, since a failing ASSERT
    // leaves the test at once.
    const mode_t mask = ::umask(0);
    std::string error;
    const auto fresh =
        DesktopEntry::install("/opt/lirvane/lirvane", sandbox(), folder, false, &error);
    // A folder an earlier run left open to everyone is narrowed.
    const auto narrowed =
        DesktopEntry::install("/opt/lirvane/lirvane", sandbox(), sandbox() / "wide", false, &error);
    ::umask(mask);
    ASSERT_FALSE(fresh.empty()) << error;
    ASSERT_FALSE(narrowed.empty()) << error;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky,
    // so a stray special bit fails the comparison too.
    auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(fresh), 0644u);
    EXPECT_EQ(mode(narrowed), 0644u);
    // What is made is the user's alone (the XDG base directory rule): whoever may write in a
    // folder above the entry's may swap the entry's folder.
    EXPECT_EQ(mode(folder), 0700u);
    // None of the three levels existed before, so each one that install() makes on the way has to
    // be private, not just the last.
    EXPECT_EQ(mode(folder.parent_path()), 0700u);
    EXPECT_EQ(mode(base), 0700u);
    // A folder that was already there loses only the write bits of group and others: 0777 becomes
    // 0755, not 0700.
    EXPECT_EQ(mode(sandbox() / "wide"), 0755u);
    EXPECT_FALSE(std::filesystem::exists(folder / "lirvane.desktop.part"));
}

// The entry and the window carry the application's icon: the entry names it, and its pictures go
// into the icon theme every desktop falls back to, one per size, where desktops look for it.
TEST_F(DesktopEntryTest, TheEntryNamesTheIconInstalledBesideIt) {
    EXPECT_NE(DesktopEntry::text("/p", "/h").find("\nIcon=lirvane\n"), std::string::npos);

    const auto data = sandbox() / "data";
    std::string error;
    ASSERT_FALSE(DesktopEntry::install("/opt/lirvane/lirvane", sandbox(), data / "applications",
                                       false, &error)
                     .empty())
        << error;
    const auto images = foundation::Bundle::main().resourcePath() / "images";
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        SCOPED_TRACE(size);
        // The icons folder is a sibling of the applications folder passed to install(), so the
        // data folder is found from that path's parent.
        const auto icon = data / "icons/hicolor" / size / "apps/lirvane.png";
        struct stat info {};
        ASSERT_EQ(::stat(icon.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        std::ifstream installed(icon, std::ios::binary),
            original(images / ("AppIcon" + size + ".png"), std::ios::binary);
        std::stringstream a, b;
        a << installed.rdbuf();
        b << original.rdbuf();
        EXPECT_EQ(a.str(), b.str());
        ASSERT_EQ(::stat(icon.parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
}

// Only pictures that are what their name says reach the theme: a PNG of a square size each.
TEST_F(DesktopEntryTest, OnlySquarePngIconsAreInstalled) {
    const auto resources = sandbox() / "resources";
    std::filesystem::create_directories(resources / "images");
    const auto original = foundation::Bundle::main().resourcePath();
    auto png = [](std::uint32_t width, std::uint32_t height) {
        // The length is given because the literal holds zero bytes, at which a plain C string
        // would end: 8 bytes of signature, 4 of chunk length (13) and 4 of chunk name make 16.
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        // PNG stores width, then height, with the highest byte first: 24 is written as 00 00 00 18
        // in hexadecimal.
        for (std::uint32_t value : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += char((value >> shift) & 0xFF);
        // Zeros fill the rest of the header chunk and a little beyond. There is no image data, so
        // accepting the 24 × 24 file shows that the header decides.
        return bytes + std::string(17, '\0');
    };
    std::ofstream(resources / "images/square.png", std::ios::binary) << png(24, 24);
    std::ofstream(resources / "images/wide.png", std::ios::binary) << png(48, 24);
    std::ofstream(resources / "images/text.png", std::ios::binary) << "not a picture";
    std::ofstream(resources / "images/huge.png", std::ios::binary) << png(4096, 4096);
    // One good name among those to be passed over: not square, not a PNG, too large, without a
    // file, and one that climbs out of the images folder.
    std::ofstream(resources / "Info.json")
        << R"({"CFBundleIconFiles": ["square", "wide", "text", "huge", "missing", "../Info"]})";
    // The pictures and the list are in place before the bundle is pointed at them.
    foundation::Bundle::main().setResourcePath(resources);
    std::string error;
    const auto sizes = DesktopEntry::installIcons(sandbox() / "icons", &error);
    foundation::Bundle::main().setResourcePath(original);
    // The sizes returned are those installed, and a refused name does not stop the others.
    EXPECT_EQ(sizes, std::vector<int>{24}) << error;
    EXPECT_TRUE(std::filesystem::exists(sandbox() / "icons/hicolor/24x24/apps/lirvane.png"));
    // A refused picture leaves not even an empty size folder in the theme.
    EXPECT_FALSE(std::filesystem::exists(sandbox() / "icons/hicolor/48x24"));
    EXPECT_FALSE(std::filesystem::exists(sandbox() / "icons/hicolor/4096x4096"));
}

// A start of the program on the default sandbox installs the entry each time; the desktop's
// tool that makes it the choice runs only when the list does not name it first already.
TEST_F(DesktopEntryTest, TheEntryIsTheChoiceOnlyWhereTheListNamesItFirstForEveryType) {
    const std::vector<std::string> both = {"x-scheme-handler/lirvane", "x-scheme-handler/fbx"};
    const struct {
        const char* what;
        // The entry must come first for both types under [Default Applications]. A later line for
        // the same type overrides an earlier one, carriage returns and a closing semicolon are
        // tolerated, and the name has to match in full: "lirvane.desktop.old" does not count.
        const char* list;
        bool chosen;
    } cases[] = {
        {"both named",
         "[Default Applications]\nx-scheme-handler/lirvane=lirvane.desktop\n"
         "x-scheme-handler/fbx=lirvane.desktop;\n",
         true},
        {"as xdg-mime writes it, with other groups",
         "[Added Associations]\nx-scheme-handler/fbx=other.desktop;\n\n[Default Applications]\n"
         "text/html=browser.desktop\r\nx-scheme-handler/lirvane=lirvane.desktop\r\n"
         "x-scheme-handler/fbx=lirvane.desktop;other.desktop;\r\n",
         true},
        {"one of the two", "[Default Applications]\nx-scheme-handler/lirvane=lirvane.desktop\n",
         false},
        {"named second",
         "[Default Applications]\nx-scheme-handler/lirvane=lirvane.desktop\n"
         "x-scheme-handler/fbx=other.desktop;lirvane.desktop;\n",
         false},
        {"named, then another chosen",
         "[Default Applications]\n"
         "x-scheme-handler/lirvane=lirvane.desktop\nx-scheme-handler/fbx=lirvane.desktop\n"
         "x-scheme-handler/fbx=other.desktop\n",
         false},
        {"only added, not chosen",
         "[Added Associations]\nx-scheme-handler/lirvane=lirvane.desktop\n"
         "x-scheme-handler/fbx=lirvane.desktop\n",
         false},
        {"a name that only starts alike",
         "[Default Applications]\n"
         "x-scheme-handler/lirvane=lirvane.desktop.old\nx-scheme-handler/fbx=lirvane.desktop\n",
         false},
        {"empty", "", false},
    };
    const auto list = sandbox() / "mimeapps.list";
    for (const auto& c : cases) {
        // The temporary stream empties the file, writes the case and closes at the end of the
        // statement, so the list is complete when it is read.
        std::ofstream(list) << c.list;
        EXPECT_EQ(DesktopEntry::isTheChoiceFor(list, both), c.chosen) << c.what;
    }
    // A list that does not exist, or an empty path for it, counts as not chosen.
    EXPECT_FALSE(DesktopEntry::isTheChoiceFor(sandbox() / "none", both)) << "no list";
    EXPECT_FALSE(DesktopEntry::isTheChoiceFor({}, both)) << "no folder for one";
}

}  // namespace
