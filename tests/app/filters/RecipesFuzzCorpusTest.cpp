// The recipes' fuzz corpus, run as an ordinary test: every input must go through the
// interpreter, the chain assembly, the static looks and a render without a crash or a
// sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/recipes_fuzz_entry.h"
#include "platform/gpu/GPUImageContext.h"
#include "support/Fixtures.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class RecipesFuzzCorpusTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        GPUImageContext::waitForProcessingQueue();
        testsupport::Fixture::TearDown();
    }
};

TEST_F(RecipesFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("recipes", recipesfuzz::fuzzOneInput, 12);
}

TEST_F(RecipesFuzzCorpusTest, ALongRecipeIsCutAndBadStepsAreDropped) {
    const auto list = recipesfuzz::filtersOf(Json::parse(
        testsupport::fileBytes(testsupport::fixturePath("fuzz/recipes/entry-many-steps.json"))));
    ASSERT_EQ(list.size(), 1u);
    auto& manager = FiltersManager::sharedManager();
    manager.setFilters(list);
    EXPECT_EQ(manager.filterGroupWithIndex({0, 0}, {8, 8})->filterCount(), 64u);
    const auto wrong = recipesfuzz::filtersOf(Json::parse(testsupport::fileBytes(
        testsupport::fixturePath("fuzz/recipes/steps-unknown-and-empty.json"))));
    manager.setFilters(wrong);
    EXPECT_FALSE(manager.filterGroupWithIndex({0, 0}, {8, 8}));
}

}  // namespace
