// The inquiry file's fuzz corpus, run as an ordinary test: every input must go through the
// inquiry categories and their archive without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../../fuzz/inquiry_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

class InquiryFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(InquiryFuzzCorpusTest, EveryInputRunsCleanly) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(testsupport::fixturePath("fuzz/inquiry"))) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 6u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        EXPECT_EQ(inquiryfuzz::inquiryFuzzOneInput(bytes.data(), bytes.size()), 0);
    }
}

}  // namespace
