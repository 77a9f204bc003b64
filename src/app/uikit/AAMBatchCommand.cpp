/*
 * Gives batches their shared part: watching children through the notification center and ending
 * the batch when one of them cancels or fails. A child has to be observed before it is executed,
 * since one that ends inside execute() posts its notification right there.
 */
#include "app/uikit/AAMBatchCommand.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

AAMBatchCommand::AAMBatchCommand(std::vector<std::shared_ptr<AAMCommand>> commands)
    : commands_(std::move(commands)) {}

AAMBatchCommand::~AAMBatchCommand() {
    // A batch destroyed before it ended never went through teardown, so its registrations, which
    // capture a raw pointer, are removed here.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void AAMBatchCommand::_observeCommand(const std::shared_ptr<AAMCommand>& command) {
    // All commands post under the same three names, so each registration is narrowed to this child
    // as the sender.
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The registrations end with the batch's teardown or destruction, so `this` is alive
    // whenever one fires.
    center.addObserver(
        this, kDidCompleteNotification, command.get(),
        [this](const foundation::Notification& n) { commandDidCompleteNotification(n); });
    center.addObserver(
        this, kDidCancelNotification, command.get(),
        [this](const foundation::Notification& n) { commandDidCancelNotification(n); });
    center.addObserver(
        this, kDidStopWithErrorNotification, command.get(),
        [this](const foundation::Notification& n) { commandDidStopWithErrorNotification(n); });
}

void AAMBatchCommand::_unobserveCommand(const std::shared_ptr<AAMCommand>& command) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const char* name :
         {kDidCompleteNotification, kDidCancelNotification, kDidStopWithErrorNotification}) {
        center.removeObserver(this, name, command.get());
    }
}

void AAMBatchCommand::_teardownCommand() {
    // Drops the registrations of children still running too, so one that ends later no longer
    // reaches the batch.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    AAMCommand::_teardownCommand();
}

bool AAMBatchCommand::countCompletedCommand(const foundation::Notification& notification) {
    for (const auto& child : commands_) {
        if (child.get() == notification.object) {
            _unobserveCommand(child);
            break;
        }
    }
    // With three children the first two completions return false and the third, 3 == 3, returns
    // true.
    ++numberOfCompletedCommands_;
    return std::size_t(numberOfCompletedCommands_) == commands_.size();
}

void AAMBatchCommand::commandDidCancelNotification(const foundation::Notification&) {
    cancel();
}

void AAMBatchCommand::commandDidStopWithErrorNotification(
    const foundation::Notification& notification) {
    // Unlike cancel(), _dispatchError checks no status itself, so this test keeps an ended batch
    // from ending again.
    if (status() == Executing)
        _dispatchError(errorFromUserInfo(notification.userInfo));
}
