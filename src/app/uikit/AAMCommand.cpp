/*
 * Drives a command through its single run: execute() marks it as executing, registers it with the
 * shared manager and starts the subclass's work, and a dispatch method ends it. Each dispatch sets
 * the status first, then tells the delegate, posts the notification and tears down, so listeners
 * already see the final status. Nothing sets the status back to Ready.
 */
#include "app/uikit/AAMCommand.h"

#include "app/uikit/AAMCommandDelegate.h"
#include "app/uikit/AAMCommandManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

AAMCommand::~AAMCommand() = default;

void AAMCommand::execute() {
    if (status_ != Ready)
        return;
    // Work that ends at once, as a block command's does, unregisters the command before
    // _executeCommand returns, so this reference keeps the object alive until then.
    auto keep = shared_from_this();
    // Registering comes first so that an immediate end finds the entry to remove; in the reverse
    // order the command would stay registered after it ended.
    _setupCommand();
    _executeCommand();
}

void AAMCommand::cancel() {
    if (status_ == Executing)
        _dispatchCancel();
}

void AAMCommand::_setupCommand() {
    status_ = Executing;
    AAMCommandManager::sharedManager().registerCommand(shared_from_this());
}

void AAMCommand::_teardownCommand() {
    AAMCommandManager::sharedManager().unregisterCommand(shared_from_this());
}

// Each end keeps the command alive until it has told everyone: the registry may hold the
// only reference, and teardown drops it.
void AAMCommand::_dispatchComplete() {
    auto keep = shared_from_this();
    status_ = Completed;
    if (auto delegate = delegate_.lock())
        delegate->commandDidComplete(*this);
    foundation::NotificationCenter::defaultCenter().post(kDidCompleteNotification, this);
    _teardownCommand();
}

void AAMCommand::_dispatchCancel() {
    auto keep = shared_from_this();
    status_ = Cancelled;
    if (auto delegate = delegate_.lock())
        delegate->commandDidCancel(*this);
    foundation::NotificationCenter::defaultCenter().post(kDidCancelNotification, this);
    _teardownCommand();
}

void AAMCommand::_dispatchError(const foundation::Error& error) {
    auto keep = shared_from_this();
    status_ = StoppedWithError;
    if (auto delegate = delegate_.lock())
        delegate->command(*this, error);
    // Flattened to JSON to travel as the notification's user info; errorFromUserInfo reads the
    // same three keys back.
    Json info = {{"domain", error.domain}, {"code", error.code}, {"userInfo", error.userInfo()}};
    foundation::NotificationCenter::defaultCenter().post(kDidStopWithErrorNotification, this,
                                                         Json{{"error", info}});
    _teardownCommand();
}

foundation::Error AAMCommand::errorFromUserInfo(const Json& userInfo) {
    const Json* error = foundation::json::get(userInfo, "error");
    // A missing or malformed error yields a default Error rather than a failure.
    if (!error || !error->is_object())
        return {};
    const Json* info = foundation::json::get(*error, "userInfo");
    return {foundation::json::string(*error, "domain"),
            long(foundation::json::integer(*error, "code")),
            info && info->is_object() ? *info : Json::object()};
}
