#pragma once

#include "app/shell/LRVStoryboards.h"
#include "platform/ui/Storyboard.h"
#include "support/TestFixture.h"

namespace shelltest {

// Every scene registered as the shell registers them at start-up, and none left behind.
class RegisteredScenesFixture : public testsupport::Fixture {
  protected:
    void SetUp() override {
        testsupport::Fixture::SetUp();
        ui::Storyboard::resetRegistry();
        LRVStoryboards::registerScenes();
    }
    void TearDown() override {
        ui::Storyboard::resetRegistry();
        testsupport::Fixture::TearDown();
    }
};

}  // namespace shelltest
