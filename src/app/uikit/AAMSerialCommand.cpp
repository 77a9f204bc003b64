/*
 * Steps through the children one at a time, using the count of completed ones as the index of the
 * next. Each completion notification either ends the batch or starts the following child, so no
 * loop is needed.
 */
#include "app/uikit/AAMSerialCommand.h"

#include "platform/foundation/NotificationCenter.h"

std::shared_ptr<AAMSerialCommand> AAMSerialCommand::commandWithCommands(
    std::vector<std::shared_ptr<AAMCommand>> commands) {
    return std::make_shared<AAMSerialCommand>(std::move(commands));
}

std::shared_ptr<AAMCommand> AAMSerialCommand::currentCommand() const {
    if (numberOfCompletedCommands_ < 0 ||
        std::size_t(numberOfCompletedCommands_) >= commands_.size())
        return nullptr;
    return commands_[std::size_t(numberOfCompletedCommands_)];
}

void AAMSerialCommand::_executeCommand() {
    _executeNextCommand();
}

void AAMSerialCommand::_executeNextCommand() {
    auto next = currentCommand();
    // Without children nothing starts.
    if (!next)
        return;
    // Listen first: a child may end inside its own execute().
    _observeCommand(next);
    next->execute();
}

void AAMSerialCommand::commandDidCompleteNotification(
    const foundation::Notification& notification) {
    // A notification arriving after the batch has ended must not start another child.
    if (status() != Executing)
        return;
    if (countCompletedCommand(notification))
        _dispatchComplete();
    else
        _executeNextCommand();
}
