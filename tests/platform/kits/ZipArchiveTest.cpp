/*
 * Checks that ZipArchive unpacks well-formed archives and refuses those that would write outside
 * their folder, exceed a limit or cannot be read. Archives are built in memory with ZipWriter,
 * written to a temporary folder and unpacked into a subfolder of it, so a file that escapes lands
 * where the test can see it. The entry name rules are also tested directly, without an archive.
 * The limits are passed in by the tests, and the last test covers how they are read from the
 * settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Config.h"
#include "platform/kits/ZipArchive.h"
#include "support/TestFixture.h"
#include "support/ZipWriter.h"

namespace {

namespace fs = std::filesystem;
using kits::ZipArchive;
using kits::ZipLimits;
using testsupport::ZipWriter;

// Gives each test a temporary root with an empty destination one level below it.
class ZipArchiveTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        root = testsupport::makeTemporaryFolder("lirvane-zip-test");
        // Kept below root so that an entry climbing one level up lands in root, where it can be
        // detected and is removed afterwards.
        destination = root / "out";
        fs::create_directory(destination);
    }
    void TearDown() override {
        fs::remove_all(root);
        Fixture::TearDown();
    }

    fs::path write(const std::string& bytes) {
        const auto path = root / "archive.zip";
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is returned. Each call overwrites the previous archive.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A missing file reads as an empty string, so comparing with non-empty content also proves
    // that the file exists.
    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path root;
    fs::path destination;
};

TEST_F(ZipArchiveTest, EntryNamesMustStayBelowTheirTopFolder) {
    struct Case {
        const char* name;
        bool safe;
    };
    // A name must start with the top folder as a whole component followed by a slash: packs/x.png
    // and pa/x.png fail although their beginnings resemble pack, and so does pack alone. One
    // trailing slash marks a folder and is allowed, but an empty component, as in pack//, is not.
    const Case cases[] = {
        {"pack/", true},           {"pack/a.png", true},     {"pack/11/normal/a.png", true},
        {"pack/11/normal/", true}, {"pack/.hidden", true},   {"pack", false},
        {"pack//", false},         {"pack/a//b.png", false}, {"pack/../x.png", false},
        {"pack/./x.png", false},   {"pack/..", false},       {"../x.png", false},
        {"/x.png", false},         {"/pack/x.png", false},   {"pack\\..\\x.png", false},
        {"pack/a\\b.png", false},  {"other/x.png", false},   {"packs/x.png", false},
        {"pa/x.png", false},       {"pack/a\nb.png", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipArchive::isSafeEntryName(c.name, "pack"), c.safe);
    }
    // The top folder must itself be a valid component, so a name that matches a top of .. is still
    // refused.
    EXPECT_FALSE(ZipArchive::isSafeEntryName("../x", ".."));
    EXPECT_FALSE(ZipArchive::isSafeEntryName("x", ""));
    EXPECT_FALSE(ZipArchive::isSafePathComponent(""));
    EXPECT_FALSE(ZipArchive::isSafePathComponent("a/b"));
    EXPECT_TRUE(ZipArchive::isSafePathComponent("filter_01"));
}

TEST_F(ZipArchiveTest, UnpacksFilesAndFolders) {
    ZipWriter zip;
    zip.addFolder("pack");
    zip.addFile("pack/a.png", "AAA");
    // Stored without compression, unlike the entry above, so both ways of reading are covered. No
    // entry exists for 11 or normal, so unpacking must create those folders itself.
    zip.addFile("pack/11/normal/b.png", "BBBB", {.stored = true});
    foundation::Error error;
    ASSERT_TRUE(
        ZipArchive::unzipFileAtPath(write(zip.finish()), destination, "pack", ZipLimits{}, &error))
        << error.description();
    EXPECT_EQ(read(destination / "pack/a.png"), "AAA");
    EXPECT_EQ(read(destination / "pack/11/normal/b.png"), "BBBB");
}

TEST_F(ZipArchiveTest, RefusesHostileAndBrokenArchives) {
    // Larger than the 2048 bytes allowed for one entry below, yet under the 4000 allowed for the
    // whole archive, so only the entry limit can be the reason.
    const std::string big(3000, '\0');
    struct Case {
        const char* label;
        std::function<std::string()> archive;
        long code;
    };
    const std::vector<Case> cases = {
        {"parent",
         [] {
             ZipWriter z;
             z.addFile("../x.png", "x");
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"parent inside",
         [] {
             ZipWriter z;
             // Begins with the right folder, so a check of the prefix alone would let it through.
             z.addFile("pack/../../x.png", "x");
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"absolute",
         [] {
             ZipWriter z;
             z.addFile("/x.png", "x");
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"backslash",
         [] {
             ZipWriter z;
             z.addFile("pack\\x.png", "x");
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"outside the top",
         [] {
             ZipWriter z;
             z.addFile("other/x.png", "x");
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"link",
         [] {
             ZipWriter z;
             // The name is acceptable, so the refusal must come from the entry being a link.
             z.addFile("pack/x.png", "/etc/passwd", {.link = true});
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"encrypted",
         [] {
             ZipWriter z;
             z.addFile("pack/x.png", "secret picture", {.encrypted = true});
             return z.finish();
         },
         kits::kZipArchiveRefusedEntry},
        {"entry too large",
         [big] {
             ZipWriter z;
             z.addFile("pack/bomb.png", big);
             return z.finish();
         },
         kits::kZipArchiveTooLarge},
        {"archive too large",
         [] {
             ZipWriter z;
             // Five times 900 is 4500 bytes, over the archive limit of 4000, while each entry and
             // their number stay within their own limits.
             for (int i = 0; i < 5; ++i)
                 z.addFile("pack/" + std::to_string(i) + ".png", std::string(900, 'z'));
             return z.finish();
         },
         kits::kZipArchiveTooLarge},
        {"too many entries",
         [] {
             ZipWriter z;
             // Nine entries against a limit of eight, with almost no content, so only the count is
             // exceeded.
             for (int i = 0; i < 9; ++i)
                 z.addFile("pack/" + std::to_string(i), "x");
             return z.finish();
         },
         kits::kZipArchiveTooLarge},
        {"duplicate entry",
         [] {
             ZipWriter z;
             z.addFile("pack/x.png", "one");
             // The second entry must fail rather than overwrite the file the first one wrote.
             z.addFile("pack/x.png", "two");
             return z.finish();
         },
         kits::kZipArchiveWriteFailed},
        {"truncated",
         [] {
             ZipWriter z;
             z.addFile("pack/x.png", std::string(500, 'q'));
             std::string bytes = z.finish();
             // A zip keeps its directory at the end, so cutting off the second half makes the
             // archive impossible to open.
             return bytes.substr(0, bytes.size() / 2);
         },
         kits::kZipArchiveCannotOpen},
        {"not a zip", [] { return std::string("this is not an archive"); },
         kits::kZipArchiveCannotOpen},
        {"empty", [] { return std::string(); }, kits::kZipArchiveCannotOpen},
    };
    ZipLimits limits;
    limits.maximumEntries = 8;
    limits.maximumEntryBytes = 2048;
    limits.maximumArchiveBytes = 4000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case may have written. A leftover pack/x.png could otherwise
        // make a later case fail for the wrong reason.
        fs::remove_all(destination);
        fs::create_directory(destination);
        foundation::Error error;
        EXPECT_FALSE(
            ZipArchive::unzipFileAtPath(write(c.archive()), destination, "pack", limits, &error));
        EXPECT_EQ(error.domain, kits::kZipArchiveErrorDomain);
        EXPECT_EQ(error.code, c.code);
        // Nothing escaped the destination.
        EXPECT_FALSE(fs::exists(root / "x.png"));
        // An absolute name with its leading slash stripped would land here.
        EXPECT_FALSE(fs::exists(destination / "x.png"));
    }
}

TEST_F(ZipArchiveTest, ABombIsStoppedWhateverSizeItClaims) {
    // A highly compressible entry: a few kilobytes on disk, far more once inflated.
    ZipWriter zip;
    zip.addFile("pack/bomb.png", std::string(4 * 1024 * 1024, '\0'));
    std::string bytes = zip.finish();
    // Shows that the size on disk gives no warning: under 16 KiB for 4 MiB of content.
    EXPECT_LT(bytes.size(), 16u * 1024);
    ZipLimits limits;
    // A quarter of what the entry inflates to.
    limits.maximumEntryBytes = 1024 * 1024;
    foundation::Error error;
    EXPECT_FALSE(ZipArchive::unzipFileAtPath(write(bytes), destination, "pack", limits, &error));
    EXPECT_EQ(error.code, kits::kZipArchiveTooLarge);

    // The same entry claiming 100 bytes in both headers: it inflates no further than the
    // claim and then fails its check.
    auto patch = [&](std::uint32_t signature, std::size_t offset) {
        // Zip stores numbers with the lowest byte first, so 0x04034b50 is searched for as the
        // bytes 50 4b 03 04.
        const char sig[4] = {char(signature & 0xff), char(signature >> 8 & 0xff),
                             char(signature >> 16 & 0xff), char(signature >> 24 & 0xff)};
        const std::size_t at = bytes.find(std::string(sig, 4));
        // Leaves only the lambda when it fails, not the whole test.
        ASSERT_NE(at, std::string::npos);
        // The number 100 as four bytes, lowest first.
        const char size[4] = {100, 0, 0, 0};
        bytes.replace(at + offset, 4, size, 4);
    };
    // The uncompressed size is at offset 22 in the local header and at 24 in the directory entry.
    // Both are changed so that the two agree and the false claim is not exposed by comparing them.
    patch(0x04034b50, 22);
    patch(0x02014b50, 24);
    // Removes any output of the first attempt, so the size measured below belongs to the second.
    fs::remove_all(destination / "pack");
    EXPECT_FALSE(ZipArchive::unzipFileAtPath(write(bytes), destination, "pack", limits, &error));
    EXPECT_EQ(error.code, kits::kZipArchiveDamagedEntry);
    // A damaged entry may leave a partial file behind, but never one longer than the size it
    // claimed.
    EXPECT_LE(fs::file_size(destination / "pack/bomb.png"), 100u);
}

TEST_F(ZipArchiveTest, LimitsComeFromSettingsWithTheirDefaults) {
    const ZipLimits limits = ZipLimits::fromSettings();
    EXPECT_EQ(limits.maximumEntries, 4096u);
    EXPECT_EQ(limits.maximumEntryBytes, 32u * 1024 * 1024);
    EXPECT_EQ(limits.maximumArchiveBytes, 256u * 1024 * 1024);
    // The settings are read at each call, so a change applies to the next fromSettings.
    foundation::Config::shared().set("zip.maximumEntries", 10);
    EXPECT_EQ(ZipLimits::fromSettings().maximumEntries, 10u);
}

}  // namespace
