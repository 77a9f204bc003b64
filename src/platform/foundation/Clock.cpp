/*
 * Holds one real and one manual clock for the whole process and an atomic pointer to the one in
 * use. Callers reach the time through Clock::current(), so switching takes effect at their next
 * call; both clocks are static, so references handed out earlier stay valid.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>

namespace foundation {
namespace {
RealClock& realClock() {
    static RealClock clock;
    return clock;
}
ManualClock& manualClock() {
    static ManualClock clock;
    return clock;
}
std::atomic<Clock*>& currentClock() {
    static std::atomic<Clock*> clock{&realClock()};
    return clock;
}
// The manual clock is written by the test thread and read by any thread.
std::atomic<double>& manualNow() {
    static std::atomic<double> now{Clock::kManualStart};
    return now;
}
}  // namespace

Clock& Clock::current() {
    return *currentClock().load(std::memory_order_acquire);
}

void Clock::useReal() {
    currentClock().store(&realClock(), std::memory_order_release);
}

ManualClock& Clock::useManual(double start) {
    // The time is set before the clock is published, so a thread that sees the manual clock also
    // sees its start time.
    manualClock().set(start);
    currentClock().store(&manualClock(), std::memory_order_release);
    return manualClock();
}

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double ManualClock::now() const {
    return manualNow().load(std::memory_order_acquire);
}

void ManualClock::set(double secondsSince1970) {
    manualNow().store(secondsSince1970, std::memory_order_release);
}

}  // namespace foundation
