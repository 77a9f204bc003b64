// The inquiry file's fuzz corpus, run as an ordinary test: every input must go through the
// inquiry categories and their archive without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/inquiry_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

class InquiryFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(InquiryFuzzCorpusTest, EveryInputRunsCleanly) {
    const auto files = testsupport::fixtureFiles("fuzz/inquiry");
    ASSERT_GE(files.size(), 6u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto bytes = testsupport::fileBytes(file);
        EXPECT_EQ(inquiryfuzz::inquiryFuzzOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
