#include "DecodeBudget.h"

#include <algorithm>

namespace localservice {

DecodeBudget::Share::~Share() {
    if (budget_)
        budget_->giveBack(bytes_);
}

DecodeBudget::Share DecodeBudget::take(std::size_t bytes) {
    const std::size_t share = std::min(bytes, capacity_);
    std::unique_lock lock(mutex_);
    ++waiting_;
    freed_.wait(lock, [&] { return taken_ + share <= capacity_; });
    --waiting_;
    taken_ += share;
    return Share(this, share);
}

std::optional<DecodeBudget::Share> DecodeBudget::tryTake(std::size_t bytes) {
    const std::size_t share = std::min(bytes, capacity_);
    std::lock_guard lock(mutex_);
    if (taken_ + share > capacity_)
        return std::nullopt;
    taken_ += share;
    return Share(this, share);
}

std::size_t DecodeBudget::taken() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

int DecodeBudget::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void DecodeBudget::giveBack(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        taken_ -= bytes;
    }
    freed_.notify_all();
}

DecodeBudget& DecodeBudget::pictures() {
    // Four 4096-pixel square pictures' pixels: checking the largest picture taken holds 96 MiB
    // at most (a progressive one's coefficients, three full components of two bytes), a
    // one-scan one next to nothing.
    static DecodeBudget budget(4 * std::size_t(4096) * 4096 * 4);
    return budget;
}

}  // namespace localservice
