#pragma once

namespace testsupport {

// The real-time guards of the tests catch hangs and nothing else: what a test checks runs on
// the manual clock, or waits for what a program says, never for time. A guard is long enough
// that no machine busy with other work reaches it while the code is sound (a minute, or what a
// caller knows it needs more), times the patience factor LIRVANE_TEST_PATIENCE (at least 1:
// the ThreadSanitizer preset, which runs work several times slower, sets it). An expired guard
// fails the test saying what it waited for.
inline constexpr double kHangGuardSeconds = 60;
double guardSeconds(double seconds = kHangGuardSeconds);

}  // namespace testsupport
