// The models' fuzz corpus, run as an ordinary test: every input must go through the
// models, their archives and the mention renderer without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/models_fuzz_entry.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVUser.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class ModelsFuzzCorpusTest : public testsupport::Fixture {};

TEST_F(ModelsFuzzCorpusTest, EveryInputRunsCleanly) {
    accounttest::storeMember(123);
    testsupport::runFuzzCorpus("models", modelsfuzz::fuzzOneInput, 12);
    // The followed users of the corpus became mention candidates on the way.
    EXPECT_TRUE(LRVUser::objectForPrimaryKey("77").has_value());
    EXPECT_TRUE(LRVUser::objectForPrimaryKey("6").has_value());
}

TEST_F(ModelsFuzzCorpusTest, EmptyAndBinaryInputs) {
    EXPECT_EQ(modelsfuzz::fuzzOneInput(nullptr, 0), 0);
    const std::uint8_t binary[] = {0xff, 0x00, 0xa1, 0x61, 0x80, 0xbf, '{', '"'};
    EXPECT_EQ(modelsfuzz::fuzzOneInput(binary, sizeof binary), 0);
    // A real archive of a post goes through the archive path.
    auto post = Post::initWithDictionary(
        Json{{"identifier", 1}, {"comments", Json::array({Json::object()})}});
    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(post);
    EXPECT_EQ(modelsfuzz::fuzzOneInput(data.data(), data.size()), 0);
}

}  // namespace
