#pragma once

#include <optional>
#include <string>

struct SharePorts;

// The share screens' ports wired to the own service, the networks' managers, the account,
// the incentive registry, the wallpapers, the application's metadata and the usage log.
class SharePortAdapters {
  public:
    static SharePorts make();
    // Unlocks the next reward wallpaper; its name, or nullopt when none is left or the stored
    // list cannot be read.
    static std::optional<std::string> releaseGallery();
};
