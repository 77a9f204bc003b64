#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kits {

// An address that one start of the program hands to the program already running
// (InstanceChannel), with the desktop's identifier of the launch that asked for it where the
// desktop gave one: the running program's window comes forward under that launch, which is
// what lets the window manager hand it the keyboard. The message is the address alone when
// there is no identifier (an address never begins with "{"), else a JSON object of the two.
struct HandedAddress {
    std::string url;
    std::optional<std::string> startupID;

    std::string message() const;
    static HandedAddress fromMessage(const std::string& message);
    // The identifier the desktop gave this start (DESKTOP_STARTUP_ID, else
    // XDG_ACTIVATION_TOKEN; one that is not an identifier is ignored), taken out of the
    // environment: it belongs to one launch, which the
    // program it is handed to answers, not to the programs this one starts.
    static std::optional<std::string> takeStartupID();

    // Whether `id` may be a launch's identifier: printable ASCII without spaces, at most
    // kLongestStartupID bytes.
    static constexpr std::size_t kLongestStartupID = 256;
    static bool isStartupID(const std::string& id);
    // The window system's time of the person's request that an identifier ends with
    // ("…_TIME<time>", as the desktops' launchers make them); 0 when it has none.
    static unsigned long startupTime(const std::string& id);
};

}  // namespace kits
