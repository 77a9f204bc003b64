/*
 * Runs a gallery release against counters and a stored wallpaper list in the user defaults, then
 * checks the answer, both counters and the usage stamp. The cases share one set of defaults, so
 * each writes its counters and its list before the call. Answer and counters are separate results:
 * a release can move the counters and still answer nothing.
 */
#include "app/share/WallpaperRelease.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/usage/UsageLogPort.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

namespace {

using Text = std::optional<std::string>;

struct ReleaseLog final : UsageLogPort {
    std::vector<std::string> stamps;
    void stamp(UsageEvent event, const Json& attributes) override {
        // A stamp without attributes is its bare code, so the "6231" expected below also says that
        // no attributes came with it.
        stamps.push_back(usageEventCode(event) + (attributes.is_null() ? "" : attributes.dump()));
    }
};

class WallpaperReleaseTest : public testsupport::Fixture {};

TEST_F(WallpaperReleaseTest, EachCallStampsAndUnlocksTheNextWallpaperWhileOneIsLeft) {
    auto& defaults = foundation::UserDefaults::standard();
    const Json list =
        Json::array({{{"name", "first"}}, {{"name", "second"}}, {{"id", 3}}, {{"name", 4}}});
    const auto data = foundation::KeyedArchiver::archivedDataWithRootObject(
        foundation::ArchiveValue::fromJson(list));
    struct Case {
        const char* name;
        long count;
        long released;
        bool storeList;
        Text answer;
        long releasedAfter;
        long badgeAfter;
    };
    // release_num is the index of the entry handed out: with 4 wallpapers and 3 released, index 3
    // is read, its number 4 answers as "4", and release_num becomes 4. Once release_num has
    // reached the count, nothing moves.
    const Case cases[] = {
        {"the first", 4, 0, true, "first", 1, 1},
        {"the next", 2, 1, true, "second", 2, 1},
        {"all released already", 2, 2, true, std::nullopt, 2, 0},
        {"more released than there are", 2, 3, true, std::nullopt, 3, 0},
        {"none at all", 0, 0, true, std::nullopt, 0, 0},
        {"an entry without a name", 4, 2, true, std::nullopt, 3, 1},
        {"a name that is a number", 4, 3, true, "4", 4, 1},
        {"the list holds no such entry", 5, 4, true, std::nullopt, 5, 1},
        {"no readable list", 2, 0, false, std::nullopt, 1, 1},
        {"a count below zero", -1, -1, true, std::nullopt, -1, 0},
        {"a release count below zero", 2, -1, true, std::nullopt, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setInteger(c.count, "wallpapers_count");
        defaults.setInteger(c.released, "release_num");
        defaults.setInteger(0, "badge_num");
        // Three bytes that are no archive stand in for the list: the counters still move, and just
        // the name is missing.
        if (c.storeList)
            defaults.setData(data, "wallpapers");
        else
            defaults.setData(std::vector<std::uint8_t>{1, 2, 3}, "wallpapers");
        ReleaseLog log;
        EXPECT_EQ(WallpaperRelease::releaseGallery(log), c.answer);
        EXPECT_EQ(defaults.integerForKey("release_num"), c.releasedAfter);
        EXPECT_EQ(defaults.integerForKey("badge_num"), c.badgeAfter);
        // The call is stamped once even where nothing is left to release.
        EXPECT_EQ(log.stamps, std::vector<std::string>{"6231"});
    }
}

}  // namespace
