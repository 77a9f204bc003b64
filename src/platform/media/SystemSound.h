#pragma once

#include <cstdint>
#include <vector>

namespace media {

// The short system sounds the application plays (a push arriving: 1002). This machine
// has no sound output of the application's own: a played sound is recorded, in the order
// played, for whoever wants to know (tests, a future audio output).
class SystemSound {
  public:
    static void playSystemSound(std::uint32_t soundID);
    static std::vector<std::uint32_t> playedSounds();
    static void reset();
};

}  // namespace media
