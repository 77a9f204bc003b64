#pragma once

#include <memory>
#include <vector>

#include "app/uikit/AAMBatchCommand.h"

// Starts all its children at once, in order, and completes after the last of them to
// finish. Without children it never ends by itself.
class AAMParallelCommand : public AAMBatchCommand {
  public:
    static std::shared_ptr<AAMParallelCommand> commandWithCommands(
        std::vector<std::shared_ptr<AAMCommand>> commands);
    using AAMBatchCommand::AAMBatchCommand;

  protected:
    void _executeCommand() override;
    void commandDidCompleteNotification(const foundation::Notification& notification) override;
};
