#include "platform/media/SystemSound.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemSoundTest, PlayedSoundsAreKeptInOrderUntilReset) {
    media::SystemSound::reset();
    media::SystemSound::playSystemSound(1002);
    media::SystemSound::playSystemSound(1003);
    EXPECT_EQ(media::SystemSound::playedSounds(), (std::vector<std::uint32_t>{1002, 1003}));
    media::SystemSound::reset();
    EXPECT_TRUE(media::SystemSound::playedSounds().empty());
}

}  // namespace
