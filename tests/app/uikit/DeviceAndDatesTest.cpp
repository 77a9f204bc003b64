/*
 * Checks the helpers that turn settings and times into text or numbers: device names, system
 * versions, language tests, relative dates and text heights. Tests write the shared Config first
 * and then call the helper, since its answers depend on those settings. The date tests also fix
 * the clock, so each expected text follows from an age in seconds counted back from one known
 * moment.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/support/LRVDeviceHelper.h"
#include "app/support/LocaleManager.h"
#include "app/support/NSObject+Comments.h"
#include "app/support/UIDevice+LRVUtilities.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "support/TestFixture.h"

namespace {

class LRVDeviceHelperTest : public testsupport::Fixture {};

TEST_F(LRVDeviceHelperTest, TheDeviceTableIsTriedInRowOrder) {
    struct Case {
        const char* machine;
        unsigned type;
        const char* name;
    };
    // A model with a row of its own beats its family: iPhone5,3 is a 5C while iPhone5,2 is an
    // iPhone 5. An unlisted iPhone or iPod falls to its family's Unknown row, and other names get
    // type 0 with the machine text itself as the name.
    const Case cases[] = {
        {"iPhone1,2", 1, "iPhone 3G"},      {"iPhone2,1", 2, "iPhone 3GS"},
        {"iPhone3,2", 3, "iPhone 4"},       {"iPhone4,1", 4, "iPhone 4S"},
        {"iPhone5,2", 5, "iPhone 5"},       {"iPhone5,3", 6, "iPhone 5C"},
        {"iPhone6,1", 7, "iPhone 5S"},      {"iPod3,1", 9, "iPod touch 3G"},
        {"iPod4,1", 10, "iPod touch 4G"},   {"iPod5,1", 11, "iPod touch 5G"},
        {"iPhone7,2", 8, "Unknown iPhone"}, {"iPod7,1", 12, "Unknown iPod"},
        {"i386", 13, "Simulator"},          {"x86_64", 13, "Simulator"},
        {"iPad2,1", 0, "iPad2,1"},          {"aarch64", 0, "aarch64"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LRVDeviceHelper::platformTypeForMachine(c.machine), c.type) << c.machine;
        EXPECT_EQ(LRVDeviceHelper::platformNameForMachine(c.machine), c.name) << c.machine;
    }
}

TEST_F(LRVDeviceHelperTest, TheSharedHelperReadsTheMachineSettingAndWritesTheMailLines) {
    // The settings are written before the shared helper is fetched, so that it reads these values.
    foundation::Config::shared().set("device.machine", "iPhone6,2");
    foundation::Config::shared().set("device.systemVersion", "7.1.2");
    auto& helper = LRVDeviceHelper::sharedHelper();
    EXPECT_EQ(helper.platformType(), 7u);
    EXPECT_EQ(helper.platformName(), "iPhone 5S");
    EXPECT_EQ(helper.mailDefaultBody(), "\napp ver:1.0.0 device:iPhone 5S os:7.1.2");
    // The side of the square is the shorter side, capped at 640: 480 × 800 gives 480, and 1000 ×
    // 2000 gives 640.
    EXPECT_EQ(helper.getEditImageSizeHighResolutionForSquare({480, 800}),
              (graphics::Size{480, 480}));
    EXPECT_EQ(helper.getEditImageSizeHighResolutionForSquare({1000, 2000}),
              (graphics::Size{640, 640}));
    EXPECT_EQ(helper.getOriginalImageSizeHighResolutionForSquare({640, 900}),
              (graphics::Size{640, 640}));
    // 7 + 1/1000 + 2/1000000 = 7.001002.
    EXPECT_FLOAT_EQ(LRVUtilities::floatSystemVersion(), 7.001002f);
}

TEST_F(LRVDeviceHelperTest, VersionTextsBecomeNumbersThatCompareLikeThem) {
    struct Case {
        const char* text;
        float value;
    };
    // Each part weighs a thousandth of the one before it, so 8.0.2 is 8 + 0 + 0.000002. Empty text
    // gives 0, and a part that is no number counts as 0: x.2 is 0.002.
    for (Case c : {Case{"7.1", 7.001f}, Case{"8.0.2", 8.000002f}, Case{"8", 8.0f},
                   Case{"10", 10.0f}, Case{"7.0", 7.0f}, Case{"", 0.0f}, Case{"x.2", 0.002f}}) {
        EXPECT_FLOAT_EQ(LRVUtilities::versionStringToFloat(c.text), c.value) << c.text;
    }
    EXPECT_LT(LRVUtilities::versionStringToFloat("7.1"), LRVUtilities::versionStringToFloat("7.2"));
}

TEST_F(LRVDeviceHelperTest, LocaleTestsCompareTheWholeFirstLanguage) {
    struct Case {
        const char* language;
        bool en, fr, kr, jp;
    };
    for (Case c : {Case{"en", 1, 0, 0, 0}, Case{"en-GB", 0, 0, 0, 0}, Case{"fr", 0, 1, 0, 0},
                   Case{"ko", 0, 0, 1, 0}, Case{"ja", 0, 0, 0, 1}, Case{"ja-JP", 0, 0, 0, 0}}) {
        // English is second in each list, yet only the en row counts as English: the tests look at
        // the first language alone.
        foundation::Config::shared().set("languages", Json::array({c.language, "en"}));
        EXPECT_EQ(LocaleManager::isLocaleEN(), c.en) << c.language;
        EXPECT_EQ(LocaleManager::isLocaleFR(), c.fr) << c.language;
        EXPECT_EQ(LocaleManager::isLocaleKR(), c.kr) << c.language;
        EXPECT_EQ(LocaleManager::isLocaleJP(), c.jp) << c.language;
    }
}

// Relative dates, in English, in Tokyo (UTC+9, no summer time), "now" being Thursday
// 2026-01-08 15:00 local time.
class NSObjectCommentsTest : public testsupport::Fixture {
  protected:
    // The base set-up runs first, so that it cannot undo the settings and the clock time made
    // here.
    void SetUp() override {
        Fixture::SetUp();
        foundation::Config::shared().set("languages", Json::array({"en"}));
        foundation::Config::shared().set("locale", "en_US");
        foundation::Config::shared().set("timeZone", "Asia/Tokyo");
        clock().set(kNow);
    }
    static constexpr double kNow = 1767852000.0;  // 2026-01-08 06:00 UTC
    // Turns an age into a time stamp; a negative age lies in the future.
    static double ago(double seconds) { return kNow - seconds; }
};

TEST_F(NSObjectCommentsTest, PostDatesByTheirThresholds) {
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // Hours are used only within the local day: 14 hours back is 01:00 today, but 16 hours back is
    // already yesterday. Weekday names last until just under 7 days, so 6 days and 23 hours gives
    // Thursday although today is a Thursday too; from exactly 7 days on, the full date is shown.
    const Case cases[] = {
        {2 * 60 + 59, "Just now"},
        {3 * 60, "3 min ago"},
        {59 * 60, "59 min ago"},
        {90 * 60, "1 hour ago"},
        {14 * 3600, "14 hours ago"},     // 01:00 today
        {16 * 3600, "Yesterday 23:00"},  // the day before
        {30 * 3600, "Yesterday 09:00"},
        {40 * 3600, "Tuesday 23:00"},  // two days back
        {6 * 86400 + 23 * 3600, "Thursday 16:00"},
        {7 * 86400, "2026/01/01 15:00"},
        {-600, "Just now"},  // the future
    };
    for (const auto& c : cases)
        EXPECT_EQ(Comments::dateStringWithDateString(ago(c.secondsAgo)), c.text) << c.secondsAgo;
}

TEST_F(NSObjectCommentsTest, NotificationDatesByTheirThresholds) {
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // Only elapsed time counts here, not the calendar day: a day and a minute is 1 day. Parts are
    // rounded down, below zero as well, so -90 seconds is -1.5 minutes and becomes -2.
    const Case cases[] = {
        {2 * 60 + 59, "2 min ago"},  {3 * 3600, "3 hours ago"}, {29 * 86400, "29 days ago"},
        {45 * 86400, "1 month ago"}, {-600, "-10 min ago"},     {-90, "-2 min ago"},
        {86400 + 60, "1 day ago"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Comments::notificationDateStringWithDate(ago(c.secondsAgo)), c.text)
            << c.secondsAgo;
    }
}

TEST_F(NSObjectCommentsTest, LocalDaysUseThePresentOffset) {
    EXPECT_TRUE(Comments::isToday(ago(15 * 3600)));  // 00:00 local today
    EXPECT_FALSE(Comments::isToday(ago(15 * 3600 + 1)));
    EXPECT_TRUE(Comments::isYesterday(ago(15 * 3600 + 1)));
    // 39 hours is the 15 since midnight plus 24: the first second of yesterday. One second more
    // falls outside.
    EXPECT_TRUE(Comments::isYesterday(ago(39 * 3600)));
    EXPECT_FALSE(Comments::isYesterday(ago(39 * 3600 + 1)));
    // The same 16 hours gave "Yesterday 23:00" above; only the wording changes with the language.
    foundation::Config::shared().set("languages", Json::array({"ja"}));
    EXPECT_EQ(Comments::dateStringWithDateString(ago(16 * 3600)), "昨日 23:00");
}

TEST_F(NSObjectCommentsTest, LabelHeightsOfTextAndOfNothing) {
    auto font = graphics::Font::systemFont(14);
    EXPECT_EQ(Comments::labelHeightWithContents(std::nullopt, 200, font), 0);
    EXPECT_EQ(Comments::labelHeightWithContents(std::string("Two words"), 200, font),
              graphics::TextLayout::sizeOfText("Two words", font, {200, 20000}).height);
    // Text is measured in a box 20000 points high, as in the expected value above, and that bounds
    // the height of even 3000 letters in a narrow column.
    std::string longText(3000, 'w');
    EXPECT_LE(Comments::labelHeightWithContents(longText, 50, font), 20000);
}

}  // namespace
