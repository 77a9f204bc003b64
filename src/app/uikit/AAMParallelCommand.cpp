#include "app/uikit/AAMParallelCommand.h"

#include "platform/foundation/NotificationCenter.h"

std::shared_ptr<AAMParallelCommand> AAMParallelCommand::commandWithCommands(
    std::vector<std::shared_ptr<AAMCommand>> commands) {
    return std::make_shared<AAMParallelCommand>(std::move(commands));
}

void AAMParallelCommand::_executeCommand() {
    // A copy: a child ending at once may end the batch, and with it the registrations.
    auto children = commands_;
    for (const auto& child : children) {
        if (status() != Executing)
            return;
        _observeCommand(child);
        child->execute();
    }
}

void AAMParallelCommand::commandDidCompleteNotification(
    const foundation::Notification& notification) {
    if (status() != Executing)
        return;
    if (countCompletedCommand(notification))
        _dispatchComplete();
}
