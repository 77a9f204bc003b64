// The sanitizer build stops at undefined behaviour and says where it happened.
#include <climits>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Out of line and fed through a volatile, so that the overflow happens at run time.
[[gnu::noinline]] int addOne(int value) {
    return value + 1;
}

TEST(SanitizerDeathTest, UndefinedBehaviourStopsTheProgramWithTheFunctionThatCausedIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    volatile int largest = INT_MAX;
    // The report names the function, whether the check traps or prints its own message.
    EXPECT_DEATH(addOne(largest), "addOne");
}
#endif

}  // namespace
