// The tests' real-time guards end a hang with a failure that says what was waited for: the
// main loop's condition, work that does not come to rest, a program that never says a line,
// never ends its output or never exits. Each case waits for something that never comes, with a
// guard of a fifth of a second.

#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"
#include "support/ChildProcess.h"
#include "support/TestFixture.h"

namespace {

using testsupport::ChildProcess;

constexpr double kShortGuard = 0.2;

class HangGuardTest : public testsupport::Fixture {};

TEST_F(HangGuardTest, AConditionThatNeverHoldsFailsNamingTheLineThatWaits) {
    // Starts as true, so the check below shows that runUntil itself returned false.
    bool returned = true;
    // EXPECT_NONFATAL_FAILURE passes only if the statement causes exactly one non-fatal failure
    // whose message contains the text, so the guard has to report once and then return.
    EXPECT_NONFATAL_FAILURE(returned = runUntil([] { return false; }, kShortGuard),
                            "the condition the test waits for at HangGuardTest.cpp:");
    EXPECT_FALSE(returned);
}

TEST_F(HangGuardTest, WorkThatDoesNotComeToRestFailsSayingWhatStillRuns) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // The task blocks a pool worker, which gives "pool busy" with no transfer and no serial task.
    // It holds references to locals, so it has to end before the test does.
    foundation::dispatch::global([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    });
    bool returned = true;
    EXPECT_NONFATAL_FAILURE(returned = runUntilQuiet(kShortGuard),
                            "s of real time: 0 transfers, 0 serial tasks, pool busy");
    EXPECT_FALSE(returned);
    {
        // The flag changes under the mutex; otherwise the worker could test it, miss the change
        // and sleep through the notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_TRUE(runUntilQuiet());
}

TEST_F(HangGuardTest, TheClockMovedStepByStepGivesUpAtItsLimit) {
    int fired = 0;
    auto timer = foundation::Timer::scheduledTimer(1.0, true, [&](foundation::Timer&) { ++fired; });
    // The timer fires every second and the clock moves by half seconds, so the count equals 3 only
    // from the third firing to the fourth.
    EXPECT_TRUE(advanceUntil([&] { return fired == 3; }, 0.5));
    EXPECT_EQ(fired, 3) << "looked at after each step";
    bool returned = true;
    EXPECT_NONFATAL_FAILURE(returned = advanceUntil([] { return false; }, 0.5, 2),
                            "still does not hold after 2 s on the manual clock");
    EXPECT_FALSE(returned);
    // The timer repeats and its block refers to the local counter, so it is stopped before the
    // counter goes away.
    timer->invalidate();
}

TEST_F(HangGuardTest, AProgramThatSaysNothingIsEndedSayingWhatWasAwaited) {
    auto silent = ChildProcess::spawn({"/bin/sleep", "600"});
    ASSERT_TRUE(silent.started());
    std::string said;
    bool found = true;
    EXPECT_NONFATAL_FAILURE(found = silent.waitForLine("ready", &said, kShortGuard),
                            "sleep (process ");
    EXPECT_FALSE(found);
    // SIGKILL is signal 9, so the status is 137, by the shell's convention of 128 plus the signal
    // number.
    EXPECT_EQ(silent.finish(), 128 + SIGKILL) << "ended by the guard";

    auto endless = ChildProcess::spawn({"/bin/sleep", "600"});
    // A sleeping process keeps its output open as long as it lives, so the end that readAll waits
    // for does not come.
    EXPECT_NONFATAL_FAILURE(endless.readAll(kShortGuard), "has not ended its output");
    EXPECT_EQ(endless.finish(), 128 + SIGKILL);
}

TEST_F(HangGuardTest, AProgramThatIgnoresItsSignalIsEndedSayingWhichItIgnored) {
    auto stubborn = ChildProcess::spawn(
        {"/bin/sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"});
    std::string said;
    // The shell prints the line after it has set the trap. A signal sent earlier could still end
    // it in the ordinary way, with 143 instead of 137.
    ASSERT_TRUE(stubborn.waitForLine("ready", &said));
    int status = 0;
    EXPECT_NONFATAL_FAILURE(status = stubborn.finish(SIGTERM, kShortGuard),
                            "has not exited on signal 15");
    EXPECT_EQ(status, 128 + SIGKILL);
}

TEST_F(HangGuardTest, WhatAProgramSaysBeforeItExitsIsKeptByFinish) {
    auto talker = ChildProcess::spawn({"/bin/sh", "-c", "echo one; echo two"});
    // finish comes first, so the output has to be collected during the wait for readAll to return
    // it afterwards.
    EXPECT_EQ(talker.finish(), 0);
    EXPECT_EQ(talker.readAll(), "one\ntwo\n");
}

}  // namespace
