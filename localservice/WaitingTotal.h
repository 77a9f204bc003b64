#pragma once

#include <atomic>
#include <cstddef>

namespace localservice {

// What the requests that wait may hold in memory together: the bytes read at the connection
// gate of requests not yet whole, and the uploads waiting for the decode budget. Each has a
// cap of its own, but a thousand of them at their caps would take the machine's memory (and
// the uploads the workers every other request needs); past the total, the request that would
// go over it is refused at once as busy.
class WaitingTotal {
  public:
    explicit WaitingTotal(std::size_t capacity) : capacity_(capacity) {}
    WaitingTotal(const WaitingTotal&) = delete;
    WaitingTotal& operator=(const WaitingTotal&) = delete;

    // Counts `bytes` in; false, counting nothing, when they would pass the capacity.
    bool add(std::size_t bytes);
    void remove(std::size_t bytes);

    std::size_t capacity() const { return capacity_; }
    std::size_t held() const { return held_.load(); }

    // Bytes counted in while it lives.
    class Charge {
      public:
        Charge() = default;
        Charge(Charge&& other) noexcept : total_(other.total_), bytes_(other.bytes_) {
            other.total_ = nullptr;
        }
        Charge(const Charge&) = delete;
        Charge& operator=(const Charge&) = delete;
        Charge& operator=(Charge&&) = delete;
        ~Charge() {
            if (total_)
                total_->remove(bytes_);
        }
        explicit operator bool() const { return total_ != nullptr; }

      private:
        friend class WaitingTotal;
        Charge(WaitingTotal* total, std::size_t bytes) : total_(total), bytes_(bytes) {}
        WaitingTotal* total_ = nullptr;
        std::size_t bytes_ = 0;
    };
    // A charge of `bytes`, empty (false) when they would pass the capacity.
    Charge charge(std::size_t bytes);

  private:
    const std::size_t capacity_;
    std::atomic<std::size_t> held_{0};
};

}  // namespace localservice
