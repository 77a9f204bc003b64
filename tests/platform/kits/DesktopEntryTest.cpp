#include "platform/kits/DesktopEntry.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TestFixture.h"

namespace {

using kits::DesktopEntry;

class DesktopEntryTest : public testsupport::Fixture {};

TEST_F(DesktopEntryTest, TheEntryDeclaresTheSchemeAndRunsTheProgramOnItsSandbox) {
    const std::string text =
        DesktopEntry::text("/opt/lirvane/lirvane", "/home/me/.local/share/lirvane");
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=x-scheme-handler/lirvane;\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/lirvane/lirvane\" --home \"/home/me/.local/share/lirvane\" "
                        "%u\n"),
              std::string::npos)
        << text;
}

TEST_F(DesktopEntryTest, ExecArgumentsAreQuotedAndEscaped) {
    const std::pair<const char*, const char*> cases[] = {
        {"/plain/path", "\"/plain/path\""},
        {"/with space/x", "\"/with space/x\""},
        {"/100%/x", "\"/100%%/x\""},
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
    const auto path =
        DesktopEntry::install("/opt/lirvane/lirvane", sandbox(), folder, false, &error);
    ASSERT_EQ(path, folder / "lirvane.desktop") << error;
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), DesktopEntry::text("/opt/lirvane/lirvane", sandbox()));
    EXPECT_TRUE(DesktopEntry::install("x", sandbox(), {}, false, &error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
