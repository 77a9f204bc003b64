#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace localservice {

// The memory that pictures being decoded may take at once. A burst of uploads of large
// pictures would otherwise decode them all together, each taking what its decoder holds (a
// progressive picture's coefficients, two bytes for each of its samples); past the budget, a
// decode waits for others to end.
class DecodeBudget {
  public:
    explicit DecodeBudget(std::size_t bytes) : capacity_(bytes) {}
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    // A share of the budget, given back when it goes.
    class Share {
      public:
        Share(Share&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
            other.budget_ = nullptr;
        }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&&) = delete;
        ~Share();

      private:
        friend class DecodeBudget;
        Share(DecodeBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        DecodeBudget* budget_;
        std::size_t bytes_;
    };

    // Waits until `bytes` fit beside the shares taken (a share larger than the whole budget
    // waits until no other is taken, and is then the only one).
    Share take(std::size_t bytes);
    // The share at once when it fits beside the shares taken; none when it would wait.
    std::optional<Share> tryTake(std::size_t bytes);

    std::size_t capacity() const { return capacity_; }
    std::size_t taken() const;
    // How many are waiting for a share.
    int waiting() const;

    // The budget of the service's pictures: four of the largest pictures it takes.
    static DecodeBudget& pictures();

  private:
    void giveBack(std::size_t bytes);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t taken_ = 0;
    int waiting_ = 0;
};

}  // namespace localservice
