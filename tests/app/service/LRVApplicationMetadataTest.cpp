#include <fstream>

#include <gtest/gtest.h>

#include "app/news/LRVRomNoticeCelebrityManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/shell/LRVStartUpConnections.h"
#include "app/timeline/LRVPopularsAlertManager.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/kits/KitRecorder.h"
#include "platform/ui/Application.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// Counts notifications, not changed members: an apply that alters several members at once is still
// expected to add one.
class MetadataCountingObserver : public LRVApplicationMetadataObserver {
  public:
    int calls = 0;
    void applicationDidUpdateMetadata() override { ++calls; }
};

// Holds just enough to pass the gate in saveAppModesFromJSONResponse, so tests take a fresh copy
// and add to it or break it. Dropping a member here would make the settings built on it be ignored
// as a whole.
Json minimal() {
    return Json{{"shop", {{"version", "2.0"}, {"ids", {1, 2}}}},
                {"downloadTrackingForVersion", "1.0.0"},
                {"rewardVisibledForVersion", "1.0.0"}};
}

class LRVApplicationMetadataTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<MetadataCountingObserver> observer =
        std::make_shared<MetadataCountingObserver>();
    // Created in SetUp rather than with the fixture object, so that it comes into being only after
    // the base fixture is ready.
    std::unique_ptr<LRVStartUpConnections> connections;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        connections = std::make_unique<LRVStartUpConnections>();
        service.useForAllEndpoints();
        // Registered last, so that nothing sent during the earlier steps is counted.
        LRVApplicationMetadata::addObserver(observer);
    }

    LRVApplicationMetadata& metadata() { return LRVApplicationMetadata::sharedInstance(); }
    LRVApplicationMetadataDefaults& stored() { return metadata().userDefaults(); }
    // Skips the network. The results can be read straight after the call, without running the
    // loop.
    void apply(const Json& settings) { metadata().saveAppModesFromJSONResponse(settings); }

    // Read while the fixture is being constructed, before a test can call setAppVersion, so it
    // still holds the folder that TearDown has to put back.
    std::filesystem::path originalResources = foundation::Bundle::main().resourcePath();

    // Makes the given text the app's version by writing an Info.json into the sandbox and using
    // its folder as the bundle's resources. A test may call it repeatedly, since opening the
    // stream truncates the earlier file.
    void setAppVersion(const std::string& version) {
        auto folder = sandbox() / "bundle";
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the bundle is pointed at it.
        std::ofstream(folder / "Info.json") << Json{{"CFBundleShortVersionString", version}}.dump();
        foundation::Bundle::main().setResourcePath(folder);
    }

    void TearDown() override {
        // The main bundle is shared by the whole process, so without this later tests would still
        // look in this test's sandbox folder.
        foundation::Bundle::main().setResourcePath(originalResources);
        testsupport::Fixture::TearDown();
    }

    // Counts the recorded tagEvent calls with this name since the recorder was last cleared. The
    // comparisons bind tighter than the addition, so each event adds 0 or 1.
    int stampsOf(const char* name) {
        int n = 0;
        for (const auto& event : kits::KitRecorder::shared().events("analytics"))
            n += event.call == "tagEvent" && event.arguments["name"] == name;
        return n;
    }
};

// With nothing stored, the shop counts as enabled while download tracking and the reward count as
// off. A missing version therefore means opposite things for the two kinds of switch.
TEST_F(LRVApplicationMetadataTest, NewInstallationAnswers) {
    EXPECT_TRUE(LRVApplicationMetadata::isShopEnabled());
    EXPECT_FALSE(LRVApplicationMetadata::isSellerUserID(1));
    EXPECT_FALSE(LRVApplicationMetadata::isCelebrityID(1));
    EXPECT_FALSE(LRVApplicationMetadata::isDownloadTrackingEnabled());
    EXPECT_FALSE(LRVApplicationMetadata::isRewardVisibled());
    EXPECT_FALSE(LRVApplicationMetadata::hashtagsWithLanguage());
}

// Breaks one requirement at a time and expects the whole object to be refused. The cases share one
// observer, whose count must stay at 0 through all of them.
TEST_F(LRVApplicationMetadataTest, GateNeedsEveryRequiredMember) {
    auto without = [](const char* key) {
        Json settings = minimal();
        settings.erase(key);
        return settings;
    };
    Json badShopVersion = minimal();
    // An array is no version, although a plain number is accepted as one.
    badShopVersion["shop"]["version"] = Json::array();
    Json noIds = minimal();
    noIds["shop"].erase("ids");
    Json idsNotArray = minimal();
    idsNotArray["shop"]["ids"] = "1,2";
    Json rewardObject = minimal();
    rewardObject["rewardVisibledForVersion"] = {{"v", "1"}};
    const Json cases[] = {without("shop"),
                          without("downloadTrackingForVersion"),
                          without("rewardVisibledForVersion"),
                          badShopVersion,
                          noIds,
                          idsNotArray,
                          rewardObject,
                          Json{{"shop", "x"}}};
    for (const auto& settings : cases) {
        SCOPED_TRACE(settings.dump());
        Json withExtras = settings;
        // This member is valid by itself, so its absence afterwards shows that a failed gate also
        // holds back the optional members.
        withExtras["celebrities"] = {5};
        apply(withExtras);
        EXPECT_EQ(observer->calls, 0);
        EXPECT_FALSE(stored().shopMinimumAppVersion());
        EXPECT_TRUE(stored().celebrityIDs().is_null());
    }
    // The unbroken settings reach the same observer, which shows that the zeros above came from
    // the gate and not from a missing registration.
    apply(minimal());
    EXPECT_EQ(observer->calls, 1);
}

// The second apply has to compare equal with what the first one stored, even though the version
// arrives as the number 2.3 and is kept as the text "2.3". Otherwise unchanged settings would
// notify on each load.
TEST_F(LRVApplicationMetadataTest, SameObjectTwiceTellsOnceAndNumbersAreStoredAsText) {
    Json settings = minimal();
    settings["shop"]["version"] = 2.3;
    settings["downloadTracking"] = "1";
    settings["hashtags"] = {{"ja", {"#a"}}, {"default", {"#d"}}};
    settings["celebrities"] = {9};
    apply(settings);
    apply(settings);
    EXPECT_EQ(observer->calls, 1);
    EXPECT_EQ(stored().shopMinimumAppVersion(), "2.3");
    EXPECT_TRUE(stored().isDownloadTrackingEnabled());
    EXPECT_TRUE(LRVApplicationMetadata::isCelebrityID(9));
    // The default list is expected because the settings offer only "ja" beside it, so this line
    // relies on the test device not being set to Japanese.
    EXPECT_EQ(LRVApplicationMetadata::hashtagsWithLanguage(), Json({"#d"}));
    // Members of the wrong type are skipped one by one.
    settings["hashtags"] = "not an object";
    settings["celebrities"] = {{"x", 1}};
    settings["celebrities"] = 3;
    // The required members are still intact, so the gate passes. The badly typed ones leave the
    // earlier values standing instead of clearing them.
    apply(settings);
    EXPECT_EQ(observer->calls, 1);
    EXPECT_TRUE(LRVApplicationMetadata::isCelebrityID(9));
}

// A switch is on while the app's version is not later than the stored one. Parts compare as
// numbers, so 2.10 is later than 2.9, where a text comparison would say the reverse. With an equal
// beginning the longer version is the later one: app 2.3 against 2.3.0 is on, app 2.3.0 against
// 2.3 is off.
TEST_F(LRVApplicationMetadataTest, Versions) {
    struct Case {
        const char* app;
        Json stored;
        bool shop;
        bool tracking;
    };
    const Case cases[] = {
        {"2.3.1", 2.3, false, false},   {"2.3", 2.3, true, true},    {"2.3", "2.3.0", true, true},
        {"2.3.0", "2.3", false, false}, {"1.9", "2.10", true, true}, {"2.10", "2.9", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.app) + " vs " + c.stored.dump());
        // Done before apply(), so that both saving and asking see this row's version.
        setAppVersion(c.app);
        Json settings = minimal();
        settings["shop"]["version"] = c.stored;
        settings["downloadTrackingForVersion"] = c.stored;
        settings["rewardVisibledForVersion"] = c.stored;
        apply(settings);
        EXPECT_EQ(LRVApplicationMetadata::isShopEnabled(), c.shop);
        EXPECT_EQ(LRVApplicationMetadata::isDownloadTrackingEnabled(), c.tracking);
        EXPECT_EQ(LRVApplicationMetadata::isRewardVisibled(), c.tracking);
    }
}

// Walks one stored badge set through a series of ids. An id equal to the last one is ignored
// whatever its counts, and "None" empties the set and notifies even when it is already empty.
TEST_F(LRVApplicationMetadataTest, BadgesMergeOnlyUnderANewIdAndNoneClearsThemEveryTime) {
    struct Step {
        Json badge;
        Json expected;
        bool tells;
    };
    // Merging keeps the larger count for each key: "two" offers a=2 against the stored 3, so 3
    // stays, and "three" raises it to 5. The text value of "c" is dropped. After "None" nothing is
    // left to compare with, so "four" can start again at a=1.
    const Step steps[] = {
        {{{"id", "one"}, {"badges", {{"a", 3}}}}, {{"a", 3}}, true},
        {{{"id", "two"}, {"badges", {{"a", 2}, {"b", 1}}}}, {{"a", 3}, {"b", 1}}, true},
        {{{"id", "two"}, {"badges", {{"a", 9}}}}, {{"a", 3}, {"b", 1}}, false},
        {{{"id", "three"}, {"badges", {{"a", 5}, {"c", "x"}}}}, {{"a", 5}, {"b", 1}}, true},
        {{{"id", "None"}, {"badges", {{"z", 1}}}}, nullptr, true},
        {{{"id", "None"}}, nullptr, true},
        {{{"id", "four"}, {"badges", {{"a", 1}}}}, {{"a", 1}}, true},
    };
    apply(minimal());
    // Starts at 1 for the minimal settings applied just above. The steps repeat those settings, so
    // only the badge member can add to the count.
    int expectedCalls = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.badge.dump());
        Json settings = minimal();
        settings["shop_badge"] = step.badge;
        apply(settings);
        expectedCalls += step.tells ? 1 : 0;
        EXPECT_EQ(stored().badges(), step.expected);
        EXPECT_EQ(observer->calls, expectedCalls);
    }
}

TEST_F(LRVApplicationMetadataTest, EachNewURLSchemeIsStampedOnce) {
    UserLogManager::sharedManager();
    // A fixed answer keeps the test independent of the apps on the machine. The stamps are
    // expected although no scheme can be opened.
    ui::Application::sharedApplication().setCanOpenURLHandler(
        [](const std::string&) { return false; });
    // Drops whatever was recorded up to here, so that stampsOf() sees only events caused by the
    // settings below.
    kits::KitRecorder::shared().clear();
    Json settings = minimal();
    settings["urlschemes"] = {"line://", "twitter://"};
    apply(settings);
    EXPECT_EQ(stampsOf("app_tracking"), 2);
    apply(settings);
    EXPECT_EQ(stampsOf("app_tracking"), 2);
    settings["urlschemes"] = {"line://", "twitter://", 5, "fb://"};
    apply(settings);
    EXPECT_EQ(stampsOf("app_tracking"), 3);
    EXPECT_EQ(stored().urlschemes().size(), 4u);
}

// The first apply lacks the dialog message, so no questionnaire id is stored, yet the observer is
// still told once for the minimal settings. Adding the message brings the second notification.
TEST_F(LRVApplicationMetadataTest, QuestionnaireIsTakenOverOnlyWhenComplete) {
    Json settings = minimal();
    settings["questantID"] = "q1";
    settings["questantIsVisible"] = true;
    settings["questantURLForROM"] = "https://rom";
    settings["questantURLForSNS"] = "https://sns";
    apply(settings);
    EXPECT_FALSE(stored().questantID());
    settings["questantDialogMessage"] = "Please";
    apply(settings);
    EXPECT_EQ(stored().questantID(), "q1");
    EXPECT_TRUE(stored().questantIsVisible());
    EXPECT_EQ(stored().questantURLForSNS(), "https://sns");
    EXPECT_EQ(stored().questantURLForROM(), "https://rom");
    EXPECT_EQ(stored().questantDialogMassage(), "Please");
    EXPECT_EQ(observer->calls, 2);
    // The same questionnaire again changes nothing.
    apply(settings);
    EXPECT_EQ(observer->calls, 2);
}

TEST_F(LRVApplicationMetadataTest, HashtagsFollowTheDeviceLanguage) {
    Json settings = minimal();
    settings["hashtags"] = {{"en", {"#hello"}}, {"default", {"#d"}}};
    apply(settings);
    // The expected list is worked out from the device's own language, so the test holds on
    // machines with different settings.
    const std::string language = LRVAccountManager::currentAccount().deviceLanguageCode();
    EXPECT_EQ(LRVApplicationMetadata::hashtagsWithLanguage(),
              language == "en" ? Json({"#hello"}) : Json({"#d"}));
    // The new object replaces the old one instead of merging into it. If the earlier "default"
    // list survived, it would be returned here.
    settings["hashtags"] = {{"zz", {"#z"}}};
    apply(settings);
    EXPECT_FALSE(LRVApplicationMetadata::hashtagsWithLanguage());
}

// Covers the whole path from the request to the stored settings, the two notice managers and the
// user model. The User is created before the reload, and the same object must answer differently
// afterwards.
TEST_F(LRVApplicationMetadataTest, ReloadAppliesAndFeedsTheMakersAndSellersReachTheUserModel) {
    Json settings = minimal();
    settings["shop"]["ids"] = {77};
    settings["alerts"] = {{"popularsAlerts", {{{"alertId", "a1"}}}}};
    // The display name is a number on purpose, and the entry must still be accepted.
    settings["romNoticeCelebrities"] = {{{"displayName", 123}, {"newsType", "1"}}};
    service.route("GET", "/storage/lirvane-settings/JSON/ios/application_v2.json",
                  CannedResponse::json(settings));
    auto seller = User::initWithDictionary({{"identifier", 77}});
    EXPECT_FALSE(seller->isSeller());
    bool completed = false;
    LRVApplicationMetadata::reloadMetadataWithCompletion([&] { completed = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return completed; }));
    EXPECT_TRUE(seller->isSeller());
    EXPECT_EQ(seller->accountSegmentTypeForUserLog(), 2);
    EXPECT_EQ(LRVPopularsAlertManager::popularsAlerts()->size(), 1u);
    EXPECT_EQ(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->size(), 1u);
    EXPECT_EQ(observer->calls, 1);
}

// The gate guards only the stored settings. Completion still runs and both managers are fed, so
// their lists exist but are empty, although the body has no "alerts" member at all.
TEST_F(LRVApplicationMetadataTest, GatedOutSettingsStillReachTheMakers) {
    Json settings = {{"romNoticeCelebrities", Json::array()}};
    service.route("GET", "/storage/lirvane-settings/JSON/ios/application_v2.json",
                  CannedResponse::json(settings));
    bool completed = false;
    LRVApplicationMetadata::reloadMetadataWithCompletion([&] { completed = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return completed; }));
    EXPECT_EQ(observer->calls, 0);
    EXPECT_TRUE(LRVPopularsAlertManager::popularsAlerts()->empty());
    EXPECT_TRUE(LRVRomNoticeCelebrityManager::romNoticeCelebrities()->empty());
}

TEST_F(LRVApplicationMetadataTest, BodiesThatAreNoObjectAndFailuresChangeNothing) {
    // Wraps acceptable settings in an array, so the outer type alone is what gets them refused.
    service.route("GET", "/storage/lirvane-settings/JSON/ios/application_v2.json",
                  CannedResponse::json(Json::array({minimal()})));
    bool completed = false;
    std::optional<foundation::Error> failure;
    LRVApplicationMetadata::reloadMetadataWithCompletion(
        [&] { completed = true; }, [&](const foundation::Error& e) { failure = e; });
    // Neither callback is expected for this body, so there is nothing to wait on. The test waits
    // for the request to arrive and then for the loop to fall quiet.
    runUntil([&] { return service.requestCount() == 1; });
    runUntilQuiet();
    EXPECT_FALSE(completed);
    EXPECT_FALSE(failure);
    // No value here, unlike the empty list in the test above: the manager was not fed at all.
    EXPECT_FALSE(LRVPopularsAlertManager::popularsAlerts());

    service.route("GET", "/storage/lirvane-settings/JSON/ios/application_v2.json",
                  CannedResponse::text("down", "text/plain", 503));
    LRVApplicationMetadata::reloadMetadataWithCompletion(
        [&] { completed = true; }, [&](const foundation::Error& e) { failure = e; });
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(observer->calls, 0);
}

// Checks that removal from inside a notification neither upsets the round in progress nor keeps
// the other observer from being told.
TEST_F(LRVApplicationMetadataTest, ObserversMayRemoveThemselvesWhileTold) {
    struct Leaving : LRVApplicationMetadataObserver {
        int calls = 0;
        void applicationDidUpdateMetadata() override {
            ++calls;
            LRVApplicationMetadata::removeObserver(this);
        }
    };
    auto leaving = std::make_shared<Leaving>();
    LRVApplicationMetadata::addObserver(leaving);
    apply(minimal());
    Json settings = minimal();
    // A real change is needed for a second notification. Repeating the minimal settings would be
    // silent and prove nothing about the removal.
    settings["celebrities"] = {1};
    apply(settings);
    EXPECT_EQ(leaving->calls, 1);
    EXPECT_EQ(observer->calls, 2);
}

}  // namespace
