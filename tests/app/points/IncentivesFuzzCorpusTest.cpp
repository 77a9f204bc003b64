// The incentive answers' fuzz corpus, run as an ordinary test: every input must go through
// the registry's readers without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/incentives_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class IncentivesFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(IncentivesFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("incentives", incentivesfuzz::fuzzOneInput, 7);
    EXPECT_EQ(
        IncentiveDataManager::repairEntries(Json{
            {"incentiveFiltersInfo", {{{"incentiveIdentifier", "10003"}, {"completeType", "1"}}}}}),
        (std::vector<std::pair<long, long>>{{10003, 1}}));
}

}  // namespace
