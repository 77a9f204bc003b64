/*
 * Owns the commands that are running: AAMCommand adds itself during setup and removes itself
 * during teardown.
 */
#pragma once

#include <memory>
#include <set>

class AAMCommand;
namespace foundation {
template <class T>
class Shared;
}

// Keeps every executing command alive until it has ended.
class AAMCommandManager {
  public:
    static AAMCommandManager& sharedManager();

    void registerCommand(const std::shared_ptr<AAMCommand>& command);
    void unregisterCommand(const std::shared_ptr<AAMCommand>& command);
    const std::set<std::shared_ptr<AAMCommand>>& commands() const { return commands_; }

  private:
    friend class foundation::Shared<AAMCommandManager>;
    // Private, so that other code goes through sharedManager() and all commands share one
    // registry.
    AAMCommandManager() = default;

    std::set<std::shared_ptr<AAMCommand>> commands_;
};
