/*
 * Keeps the paging state in three fields: `beginNext` blocks further requests, `nextAnswered`
 * advances the page and `endLoading` lets scrolling ask again.
 */
#include "app/news/OfficialNewsPages.h"

void OfficialNewsPages::reset() {
    isLimited_ = false;
    isLoading_ = false;
    loadedPage_ = 0;
}

void OfficialNewsPages::firstPageHeld(long count) {
    // 45 notices give 45 / 20 - 1 = 1, so page 2 is next; fewer than 20 give -1, so page 0 is
    // asked again.
    loadedPage_ = count / kPageSize - 1;
}

bool OfficialNewsPages::shouldLoadNext(double offset, double contentHeight,
                                       double frameHeight) const {
    return !isLimited_ && !isLoading_ && offset > contentHeight - frameHeight;
}

long OfficialNewsPages::beginNext() {
    isLoading_ = true;
    return loadedPage_ + 1;
}

void OfficialNewsPages::nextAnswered(long before, long after) {
    if (after == before)
        isLimited_ = true;
    ++loadedPage_;
}

void OfficialNewsPages::endLoading() {
    isLoading_ = false;
}
