// The settings' fuzz corpus, run as an ordinary test: every input must go through the
// settings, the alert and example-user records and their archives without a crash or a
// sanitizer report.

#include <gtest/gtest.h>

#include <vector>

#include "../../../fuzz/settings_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

class SettingsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(SettingsFuzzCorpusTest, EveryInputRunsCleanly) {
    const auto files = testsupport::fixtureFiles("fuzz/settings");
    ASSERT_GE(files.size(), 7u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = testsupport::fileBytes(file);
        EXPECT_EQ(settingsfuzz::settingsFuzzOneInput(bytes.data(), bytes.size()), 0);
    }
    // The full settings were taken over on the way.
    EXPECT_TRUE(LRVApplicationMetadata::isSellerUserID(77));
    EXPECT_EQ(LRVApplicationMetadata::sharedInstance().userDefaults().questantID(), "q1");
}

}  // namespace
