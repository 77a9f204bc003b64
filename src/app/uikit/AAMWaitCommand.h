#pragma once

#include <memory>

#include "app/uikit/AAMCommand.h"

namespace foundation {
class Timer;
}

// Completes once its time interval has passed, on a timer of the main run loop.
class AAMWaitCommand : public AAMCommand {
  public:
    static std::shared_ptr<AAMWaitCommand> commandWithTimeInterval(double timeInterval);
    explicit AAMWaitCommand(double timeInterval) : timeInterval_(timeInterval) {}
    ~AAMWaitCommand() override;

    double timeInterval() const { return timeInterval_; }

  protected:
    void _executeCommand() override;
    void _teardownCommand() override;

  private:
    double timeInterval_;
    std::shared_ptr<foundation::Timer> timer_;
};
