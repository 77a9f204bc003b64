#pragma once

// A local service of its own for each test, in a fresh data folder.

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "support/TestFixture.h"

namespace localservicetest {

class ServiceFixture : public ::testing::Test {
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

}  // namespace localservicetest
