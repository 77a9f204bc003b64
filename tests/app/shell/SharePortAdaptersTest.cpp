/*
 * Runs the gallery release over a table of stored states. Both sides meet only in the standard
 * user defaults: a case writes the counters and the archived list there, calls releaseGallery,
 * then reads the counters back.
 */
#include "app/shell/SharePortAdapters.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

namespace {

using Text = std::optional<std::string>;

class SharePortAdaptersTest : public testsupport::Fixture {};

TEST_F(SharePortAdaptersTest, ReleaseGallery) {
    auto& defaults = foundation::UserDefaults::standard();
    Json list = Json::array({{{"name", "first"}}, {{"name", "second"}}});
    const auto data = foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue::fromJson(list));
    struct Case {
        long count;
        long released;
        bool storeList;
        Text name;
        long releasedAfter;
        long badgeAfter;
    };
    // With two entries and one released, the second entry's name comes back, release_num goes from
    // 1 to 2 and the badge from 0 to 1. With both released, nothing changes. In the last two rows
    // the counters still advance although no name can be read.
    const Case cases[] = {
        {2, 1, true, "second", 2, 1},
        {2, 2, true, std::nullopt, 2, 0},
        {3, 2, true, std::nullopt, 3, 1},   // the list holds no third entry
        {2, 0, false, std::nullopt, 1, 1},  // no readable list
    };
    for (const auto& c : cases) {
        defaults.setInteger(c.count, "wallpapers_count");
        defaults.setInteger(c.released, "release_num");
        // Starting from zero makes badgeAfter the amount this one call added.
        defaults.setInteger(0, "badge_num");
        if (c.storeList)
            defaults.setData(data, "wallpapers");
        else
            defaults.setData(std::vector<std::uint8_t>{1, 2, 3}, "wallpapers");
        EXPECT_EQ(SharePortAdapters::releaseGallery(), c.name);
        EXPECT_EQ(defaults.integerForKey("release_num"), c.releasedAfter);
        EXPECT_EQ(defaults.integerForKey("badge_num"), c.badgeAfter);
    }
}

}  // namespace
