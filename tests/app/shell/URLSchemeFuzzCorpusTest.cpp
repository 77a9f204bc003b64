// The URL-scheme fuzz corpus, run as an ordinary test: every input must go through the
// URL sorting, the push-contents page names and the opened-push handling without a crash
// or a sanitizer report.

#include <gtest/gtest.h>

#include "../../../fuzz/urlscheme_fuzz_entry.h"
#include "app/usage/LRVUserLogAttribute.h"
#include "platform/ui/Application.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class URLSchemeFuzzCorpusTest : public testsupport::Fixture {
  protected:
    void TearDown() override {
        ui::Application::sharedApplication().setDelegate(nullptr);
        Fixture::TearDown();
    }
};

TEST_F(URLSchemeFuzzCorpusTest, EveryInputRunsCleanly) {
    testsupport::runFuzzCorpus("urlscheme", urlschemefuzz::fuzzOneInput, 19);
    // The download-tracking input was taken on the way.
    EXPECT_EQ(LRVUserLogAttribute::createInstance().downloadFromCelebrityId(),
              std::optional<std::string>("123"));
}

}  // namespace
