#include "platform/media/SystemSound.h"

#include <mutex>

namespace media {

namespace {

std::mutex& soundMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::uint32_t>& played() {
    static std::vector<std::uint32_t> sounds;
    return sounds;
}

}  // namespace

void SystemSound::playSystemSound(std::uint32_t soundID) {
    std::lock_guard lock(soundMutex());
    played().push_back(soundID);
}

std::vector<std::uint32_t> SystemSound::playedSounds() {
    std::lock_guard lock(soundMutex());
    return played();
}

void SystemSound::reset() {
    std::lock_guard lock(soundMutex());
    played().clear();
}

}  // namespace media
