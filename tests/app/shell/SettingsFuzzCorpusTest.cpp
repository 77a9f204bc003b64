// The settings' fuzz corpus, run as an ordinary test: every input must go through the
// settings, the alert and example-user records and their archives without a crash or a
// sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/settings_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class SettingsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(SettingsFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("settings", settingsfuzz::fuzzOneInput, 7);
    // The full settings were taken over on the way.
    EXPECT_TRUE(LRVApplicationMetadata::isSellerUserID(77));
    EXPECT_EQ(LRVApplicationMetadata::sharedInstance().userDefaults().questantID(), "q1");
}

}  // namespace
