#pragma once

#include <cstdint>
#include <memory>

namespace ui {

// Shows that a piece of work is under way once it has taken more than a moment: the progress
// overlay's spinner, holding every touch, until the work ends (or its holder goes). Work that
// ends within the moment shows nothing. Main thread only.
class WorkingIndicator {
  public:
    // How long work goes on unseen.
    static constexpr double kMoment = 0.25;

    explicit WorkingIndicator(double delay = kMoment) : delay_(delay) {}
    ~WorkingIndicator();
    WorkingIndicator(const WorkingIndicator&) = delete;
    WorkingIndicator& operator=(const WorkingIndicator&) = delete;

    void begin();
    void end();
    bool working() const { return state_ && state_->working; }
    // Whether the spinner is up.
    bool showing() const { return state_ && state_->showing; }

  private:
    struct State {
        bool working = false;
        bool showing = false;
        std::uint64_t serial = 0;
    };
    const double delay_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ui
