#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/CountedMemory.h"

using graphics::CountedMemory;

// What is held at once counts against the bound: each block below it alone is refused once the
// blocks still held leave no room for it, and room comes back as blocks are given back.
TEST(CountedMemoryTest, ABlockIsRefusedWhenTheBlocksHeldLeaveItNoRoom) {
    struct Step {
        std::size_t allocate;  // 0: give back the oldest block still held
        bool given;
        std::size_t live;
    };
    const Step steps[] = {
        {600, true, 600},  {300, true, 900},
        {101, false, 900},  // 1,001 held: one past the bound, though 101 alone is far below it
        {100, true, 1000},  // the bound itself
        {1, false, 1000},  {0, true, 400},  // the 600 given back
        {600, true, 1000}, {1001, false, 1000},
    };
    CountedMemory memory(1000);
    std::vector<void*> held;
    std::size_t oldest = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& step = steps[i];
        if (step.allocate == 0) {
            memory.release(held[oldest]);
            held[oldest++] = nullptr;
        } else {
            void* block = memory.allocate(step.allocate);
            EXPECT_EQ(block != nullptr, step.given);
            if (block)
                held.push_back(block);
        }
        EXPECT_EQ(memory.live(), step.live);
    }
    EXPECT_EQ(memory.peak(), 1000u);
    for (void* block : held)
        memory.release(block);
    EXPECT_EQ(memory.live(), 0u);
}
