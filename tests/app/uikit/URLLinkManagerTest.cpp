#include "app/uikit/URLLinkManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

class URLLinkManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
};

TEST_F(URLLinkManagerTest, TheProbeAnswersOnTheMainQueueAfterTheCallerReturns) {
    service.route("GET", "/site/", testsupport::CannedResponse::text("ok", "text/html"));
    foundation::Config::shared().set("site.baseURL", service.url("/site"));
    int yes = 0, no = 0;
    URLLinkManager::isConnectedToInternetWhenYES([&] { ++yes; }, [&] { ++no; });
    EXPECT_EQ(yes + no, 0);
    ASSERT_TRUE(runUntil([&] { return yes + no > 0; }));
    EXPECT_EQ(yes, 1);
}

}  // namespace
