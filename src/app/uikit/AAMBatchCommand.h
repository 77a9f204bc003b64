#pragma once

#include <memory>
#include <vector>

#include "app/uikit/AAMCommand.h"

namespace foundation {
struct Notification;
}

// A command made of commands (children must be fresh and distinct). It listens to its
// children's notifications: a child's cancel cancels the batch, a child's error stops the
// batch with that error; how completions are counted is the subclass's. The batch does
// not cancel running children, and stops listening once it has ended.
class AAMBatchCommand : public AAMCommand {
  public:
    explicit AAMBatchCommand(std::vector<std::shared_ptr<AAMCommand>> commands);
    ~AAMBatchCommand() override;

    const std::vector<std::shared_ptr<AAMCommand>>& commands() const { return commands_; }
    long numberOfCompletedCommands() const { return numberOfCompletedCommands_; }

  protected:
    void _observeCommand(const std::shared_ptr<AAMCommand>& command);
    void _unobserveCommand(const std::shared_ptr<AAMCommand>& command);
    void _teardownCommand() override;

    virtual void commandDidCompleteNotification(const foundation::Notification& notification) {}
    // Stops listening to the child that completed and counts it; true once every child
    // has completed.
    bool countCompletedCommand(const foundation::Notification& notification);
    void commandDidCancelNotification(const foundation::Notification& notification);
    void commandDidStopWithErrorNotification(const foundation::Notification& notification);

    std::vector<std::shared_ptr<AAMCommand>> commands_;
    long numberOfCompletedCommands_ = 0;
};
