#pragma once

#include <functional>

// The official news (`OfficialNewsViewController`), opened from the other menu: the item to
// open (0 for the list alone, 1 to 3 for the first to third item) and what a followed link
// runs afterwards.
struct OfficialNewsHandOver {
    unsigned long openType = 0;
    std::function<void()> linkCompletion{};
};
