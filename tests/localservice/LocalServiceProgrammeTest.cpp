// The local service's incentive and wallpaper endpoints.

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;

class LocalServiceProgrammeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = testsupport::makeTemporaryFolder("localservice");
        world = std::make_unique<Harness>(directory_);
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove_all(directory_);
    }

    std::filesystem::path directory_;
    std::unique_ptr<Harness> world;
};

TEST_F(LocalServiceProgrammeTest, IncentivesAreReportedListedAndRewardCodesRefused) {
    auto member = world->signUp("Alice");
    EXPECT_TRUE(
        world->post("/incentive/add/v1", {{"token", member.token}, {"incentiveIdentifier", 8}})
            .ok());
    for (int code : {10000, 19999}) {
        Answer refused = world->post("/incentive/add/v1",
                                     {{"token", member.token}, {"incentiveIdentifier", code}});
        EXPECT_EQ(refused.errorCode(), "err.001") << code;
    }
    EXPECT_TRUE(world->get("/incentive/get/v1/" + member.token + "/8").ok());
    EXPECT_FALSE(world->get("/incentive/get/v1/" + member.token + "/9").ok());
    Answer all = world->get("/incentive/getAll/v2/" + member.token);
    ASSERT_TRUE(all.ok()) << all.body;
    EXPECT_EQ(all.json["incentiveFiltersInfo"],
              (Json::array({{{"incentiveIdentifier", 8}, {"completeType", 1}}})));
}

}  // namespace
