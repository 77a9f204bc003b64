#pragma once

// A journey through the application's screens against a local service in a fresh data
// folder, which every service address of the application points at.

#include <filesystem>
#include <memory>

#include "LocalServiceTestSupport.h"
#include "app/service/LRVAccountManager.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/ui/ProgressOverlay.h"

namespace localservicetest {

class JourneyFixture : public uikittest::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        uikittest::launchAppearance();
        directory_ = testsupport::makeTemporaryFolder("journey");
        world = std::make_unique<Harness>(directory_);
        world->serveTheApplication();
    }
    void TearDown() override {
        ui::ProgressOverlay::dismiss();
        advance(5);
        world.reset();
        std::filesystem::remove_all(directory_);
        WindowFixture::TearDown();
    }

    // Signs a new member up through the application's client.
    void signUp(const std::string& name) {
        std::optional<bool> succeeded;
        LRVAccountManager::signUpROMToSNSWithDisplayName(
            name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            [&] { succeeded = true; }, [&](const foundation::Error&) { succeeded = false; });
        ASSERT_TRUE(runUntil([&] { return succeeded.has_value(); }));
        ASSERT_TRUE(*succeeded);
    }

    std::filesystem::path directory_;
    std::unique_ptr<Harness> world;
};

}  // namespace localservicetest
