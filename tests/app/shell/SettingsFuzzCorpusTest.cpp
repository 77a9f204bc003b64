// The settings' fuzz corpus, run as an ordinary test: every input must go through the
// settings, the alert and example-user records and their archives without a crash or a
// sanitizer report.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../../fuzz/settings_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

class SettingsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(SettingsFuzzCorpusTest, EveryInputRunsCleanly) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(testsupport::fixturePath("fuzz/settings"))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 7u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_EQ(settingsfuzz::settingsFuzzOneInput(bytes.data(), bytes.size()), 0);
    }
    // The full settings were taken over on the way.
    EXPECT_TRUE(LRVApplicationMetadata::isSellerUserID(77));
    EXPECT_EQ(LRVApplicationMetadata::sharedInstance().userDefaults().questantID(), "q1");
}

}  // namespace
