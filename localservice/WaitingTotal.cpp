/*
 * Keeps a running byte total under a fixed capacity without a lock, and hands out charges that
 * give their bytes back when destroyed.
 */
#include "WaitingTotal.h"

namespace localservice {

bool WaitingTotal::add(std::size_t bytes) {
    std::size_t held = held_.load();
    do {
        // Subtracting from the capacity, not adding to the total, keeps this test from
        // overflowing.
        if (bytes > capacity_ || held > capacity_ - bytes)
            return false;
    } while (!held_.compare_exchange_weak(held, held + bytes));
    return true;
}

void WaitingTotal::remove(std::size_t bytes) {
    held_.fetch_sub(bytes);
}

WaitingTotal::Charge WaitingTotal::charge(std::size_t bytes) {
    if (!add(bytes))
        return {};
    return Charge(this, bytes);
}

}  // namespace localservice
