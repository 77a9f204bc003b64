#pragma once

namespace foundation {
struct Error;
}
class AAMCommand;

// Told how a command ended. Every method is optional.
class AAMCommandDelegate {
  public:
    virtual ~AAMCommandDelegate() = default;
    virtual void commandDidComplete(AAMCommand& command) {}
    virtual void commandDidCancel(AAMCommand& command) {}
    virtual void command(AAMCommand& command, const foundation::Error& didStopWithError) {}
};
