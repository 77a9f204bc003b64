#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/MemoryAtRest.h"

namespace {

using foundation::MemoryAtRest;

// What the caches register is asked at every rest, in the order registered, until removed.
TEST(MemoryAtRestTest, EveryReleaseRegisteredRunsAtEachRestUntilRemoved) {
    std::vector<std::string> calls;
    const auto first = MemoryAtRest::add([&] { calls.push_back("first"); });
    const auto second = MemoryAtRest::add([&] { calls.push_back("second"); });
    const auto rests = MemoryAtRest::restCount();
    MemoryAtRest::giveBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    MemoryAtRest::remove(first);
    MemoryAtRest::giveBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
    MemoryAtRest::remove(second);
    MemoryAtRest::giveBack();
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(MemoryAtRest::restCount(), rests + 3);
}

// Spare memory is given back after every cache has let go, whenever its keeper registered: what a
// cache lets go of at the rest may land in it.
TEST(MemoryAtRestTest, SparesAreGivenBackAfterEveryCache) {
    std::vector<std::string> calls;
    const auto spares = MemoryAtRest::addSpares([&] { calls.push_back("spares"); });
    const auto first = MemoryAtRest::add([&] { calls.push_back("first cache"); });
    const auto second = MemoryAtRest::add([&] { calls.push_back("second cache"); });
    MemoryAtRest::giveBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"first cache", "second cache", "spares"}));
    MemoryAtRest::remove(spares);
    MemoryAtRest::giveBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"first cache", "second cache", "spares",
                                               "first cache", "second cache"}));
    MemoryAtRest::remove(first);
    MemoryAtRest::remove(second);
}

// A cache's release may make or drop another cache, which registers or removes itself: the
// rest neither deadlocks nor asks the newcomer before the next rest.
TEST(MemoryAtRestTest, AReleaseMayRegisterOrRemoveAnother) {
    int late = 0;
    MemoryAtRest::Token added = 0;
    const auto adding = MemoryAtRest::add([&] {
        if (!added)
            added = MemoryAtRest::add([&] { ++late; });
    });
    MemoryAtRest::giveBack();
    EXPECT_EQ(late, 0);
    MemoryAtRest::giveBack();
    EXPECT_EQ(late, 1);
    MemoryAtRest::remove(adding);
    MemoryAtRest::remove(added);
    MemoryAtRest::giveBack();
    EXPECT_EQ(late, 1);
}

}  // namespace
