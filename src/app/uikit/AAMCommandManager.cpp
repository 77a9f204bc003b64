/*
 * Holds a strong reference to each command between its registration and its removal. Being a set,
 * it ignores a second registration and the removal of an absent command.
 */
#include "app/uikit/AAMCommandManager.h"

#include "app/uikit/AAMCommand.h"
#include "platform/foundation/Shared.h"

AAMCommandManager& AAMCommandManager::sharedManager() {
    return foundation::Shared<AAMCommandManager>::instance();
}

void AAMCommandManager::registerCommand(const std::shared_ptr<AAMCommand>& command) {
    commands_.insert(command);
}

void AAMCommandManager::unregisterCommand(const std::shared_ptr<AAMCommand>& command) {
    commands_.erase(command);
}
