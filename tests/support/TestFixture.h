#pragma once

#include <filesystem>
#include <functional>
#include <source_location>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "support/HangGuard.h"

namespace testsupport {

// Every test that touches shared state derives from this: a fresh sandbox and keychain
// folder, shared instances and user defaults reset, the main run loop emptied, and the
// manual clock installed at 2026-01-01 00:00:00 UTC.
class Fixture : public ::testing::Test {
  protected:
    // Removes the test's folders once more: what a derived fixture's tear-down or members
    // still write after this fixture's tear-down (a log line, an account read again) would
    // otherwise stay behind.
    ~Fixture() override;
    void SetUp() override;
    void TearDown() override;

    // Runs the main loop until `done` (true). A guard against a hang: after `guard` seconds of
    // real time (scaled as guardSeconds() does) it fails the test, naming the caller's line,
    // and returns false.
    bool runUntil(const std::function<bool()>& done, double guard = kHangGuardSeconds,
                  std::source_location caller = std::source_location::current());
    // Advances the manual clock, firing timers on the way.
    void advance(double seconds);
    // Moves the manual clock `step` at a time until `done`, letting what each step set going
    // come to rest (runUntilQuiet) before it looks: how far the clock has moved when `done`
    // holds does not depend on how fast the machine is. Fails the test, naming the caller's
    // line, when `done` still does not hold after `clockLimit` seconds on the clock.
    bool advanceUntil(const std::function<bool()>& done, double step, double clockLimit = 60,
                      std::source_location caller = std::source_location::current());
    // Runs everything already set going to its end without moving the manual clock: network
    // transfers (and the loopback services answering them), the worker pool, the serial
    // queues and the main loop, until two passes in a row find all of them idle. Whatever a
    // transfer's completion posts has run by then; what waits on a timer has not. Fails the
    // test, naming the caller's line and what is still running, when the work has not come to
    // rest after `guard` seconds of real time (scaled as guardSeconds() does): a hang.
    bool runUntilQuiet(double guard = kHangGuardSeconds,
                       std::source_location caller = std::source_location::current());
    // Ends this test as the framework would and starts afresh, as the next test of the same
    // process does: for tests that what one test leaves behind never reaches another.
    void startNextTest() {
        TearDown();
        SetUp();
    }

    const std::filesystem::path& sandbox() const { return sandbox_; }
    const std::filesystem::path& keychainDir() const { return keychain_; }
    foundation::ManualClock& clock() { return *clock_; }

  private:
    std::filesystem::path root_;
    std::filesystem::path sandbox_;
    std::filesystem::path keychain_;
    foundation::ManualClock* clock_ = nullptr;
};

// A fresh, empty temporary folder, removed by the caller.
std::filesystem::path makeTemporaryFolder(const char* prefix);

}  // namespace testsupport
