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
    // A 4096-pixel square picture decodes to 64 MiB.
    static DecodeBudget budget(4 * std::size_t(4096) * 4096 * 4);
    return budget;
}

}  // namespace localservice
