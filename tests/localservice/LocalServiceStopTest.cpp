// Stopping the service does not wait out the idle time of the connections its clients keep
// alive.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "LocalServiceTestSupport.h"

namespace {

TEST(LocalServiceStopTest, AStopClosesTheConnectionsClientsKeepAliveAtOnce) {
    auto directory = testsupport::makeTemporaryFolder("localservice-stop");
    {
        // Kept alive far longer than the stop may take: twice the guard that calls it a hang.
        const double guard = testsupport::guardSeconds();
        localservicetest::Harness world(directory, static_cast<int>(2 * guard));
        ASSERT_EQ(world.get("/no/such/path").status, 404);
        ASSERT_EQ(world.verification->get("/no/such/path").status, 404);
        auto stopped = std::async(std::launch::async, [&] { world.service->stop(); });
        EXPECT_EQ(stopped.wait_for(std::chrono::duration<double>(guard)), std::future_status::ready)
            << "the stop waits for connections left open: not ended after " << guard << " s";
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
