#pragma once

#include <memory>
#include <vector>

#include "app/uikit/AAMBatchCommand.h"

// Runs its children one after another (at least one), each once the one before has
// completed; children that end inside their own execute() run nested in the same call.
class AAMSerialCommand : public AAMBatchCommand {
  public:
    static std::shared_ptr<AAMSerialCommand> commandWithCommands(
        std::vector<std::shared_ptr<AAMCommand>> commands);
    using AAMBatchCommand::AAMBatchCommand;

    // The child at numberOfCompletedCommands (null past the end).
    std::shared_ptr<AAMCommand> currentCommand() const;

  protected:
    void _executeCommand() override;
    void _executeNextCommand();
    void commandDidCompleteNotification(const foundation::Notification& notification) override;
};
