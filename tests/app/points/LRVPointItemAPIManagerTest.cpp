// Point offers: readings of the answers, the balance model, the five requests and the
// device's records of promoted applications.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/points/LRVAppToApp.h"
#include "app/points/LRVAppToAppManager.h"
#include "app/points/LRVPoint.h"
#include "app/points/LRVPointItem.h"
#include "app/points/LRVPointItemAPIManager.h"
#include "app/points/PointsPorts.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/SignedInMember.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Items = std::vector<std::shared_ptr<LRVPointItem>>;

// A non-object dictionary comes back as a null pointer, because the factory's result is handed on
// unchanged. The callers here pass objects and dereference the result without a check.
std::shared_ptr<LRVPointItem> offerItem(const Json& dictionary) {
    return LRVPointItem::initWithDictionary(dictionary);
}

std::filesystem::path recordPath(const std::string& appId) {
    return foundation::Sandbox::documents() / ".InternalAppToApp" / "Apps" / (appId + ".dat");
}

class LRVPointItemAPIManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::set<std::string> installed;

    // The signed-in member and the installed applications, as the shell hands them.
    static LRVPointItemAPIManager::Asker asker() {
        // The ports are made anew on each call, so the token is the one in force at that moment. A
        // member without a token yields an empty string here, and the manager has to recognise
        // that as not signed in.
        const auto ports = PointsPortAdapters::make();
        return {ports.member->token().value_or(""), ports.system->deviceUUID(),
                ports.system->deviceLanguageCode()};
    }
    // The question travels through the system port to the handler that SetUp installs on the
    // shared application, so the answer finally depends on the installed set.
    static LRVAppToAppManager::CanOpenURL canOpen() {
        return [](const std::string& url) {
            return PointsPortAdapters::make().system->canOpenURL(url);
        };
    }

    // The base fixture comes first, then the service, then the sign-in. Member 5 gets the token
    // "token-5", which the expected request paths and form values below contain.
    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
        // The handler captures this fixture by pointer while the application object is shared
        // between tests, which is why TearDown has to take it away again.
        ui::Application::sharedApplication().setCanOpenURLHandler(
            [this](const std::string& url) { return installed.count(url) > 0; });
    }
    void TearDown() override {
        // Without this the shared application would keep a handler pointing into a destroyed
        // fixture, and the next question about a URL would read freed memory.
        ui::Application::sharedApplication().setCanOpenURLHandler(nullptr);
        testsupport::Fixture::TearDown();
    }
};

// Numbers and numeric text are interchangeable: id 42 reads as "42", type "103" as 103 and status
// 4.0 as 4. A value of an unusable kind, like the array given as description or the text that is
// no URL, reads as absent and does not spoil the rest of the offer.
TEST(LRVPointItemTest, ReadsEveryFieldLeniently) {
    auto offer = offerItem({{"pointGrantId", 42},
                            {"pointGrantType", "103"},
                            {"iconFile", "http://img.example/icon.png"},
                            {"image", "not a url"},
                            {"name", "Survey"},
                            {"description", Json::array()},
                            {"getPoint", "12"},
                            {"pointGetStatus", 4.0},
                            {"url", "https://offers.example/a"},
                            {"startDate", 1700000000},
                            {"endDate", "1700000100"}});
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->pointItemId(), "42");
    EXPECT_EQ(offer->pointGrantType(), 103u);
    EXPECT_EQ(offer->iconURL(), "http://img.example/icon.png");
    EXPECT_EQ(offer->imageURL(), std::nullopt);
    EXPECT_EQ(offer->itemDescription(), std::nullopt);
    EXPECT_EQ(offer->getPoint(), 12);
    EXPECT_EQ(offer->pointGetStatus(), 4u);
    EXPECT_EQ(offer->startDate(), 1700000000);
    EXPECT_EQ(offer->endDate(), 1700000100);
    // A missing date is the epoch itself.
    EXPECT_EQ(offer->displayEndDate(), 0);
    EXPECT_EQ(offer->expireDate(), 0);
    // Leniency ends at the outer value: anything but an object gives no offer, which is what lets
    // the list conversions skip such entries.
    EXPECT_FALSE(LRVPointItem::initWithDictionary(Json::array()));
    EXPECT_FALSE(LRVPointItem::initWithDictionary("offer"));
}

// The cases sit on the edges of the named categories: 0 has a name, then 101 to 117, while 1, 100
// and 118 just outside have none. The second half checks that an offer can only become got after
// it was collectable.
TEST(LRVPointItemTest, CategoryNamesAndStatusChanges) {
    struct Case {
        std::uint32_t category;
        std::optional<std::string> key;
    };
    for (const Case& c : std::vector<Case>{{0, "REWARD_POINT_ITEM_CATEGORY_NAME_000"},
                                           {101, "REWARD_POINT_ITEM_CATEGORY_NAME_101"},
                                           {117, "REWARD_POINT_ITEM_CATEGORY_NAME_117"},
                                           {1, std::nullopt},
                                           {100, std::nullopt},
                                           {118, std::nullopt}}) {
        SCOPED_TRACE(c.category);
        auto name = LRVPointItem::displayNameForGrantType(c.category);
        if (c.key)
            EXPECT_EQ(name, foundation::localizedString(*c.key));
        else
            EXPECT_EQ(name, std::nullopt);
    }
    // Status 2 means the application was already there. The done call leaves it alone, since only
    // a collectable offer may turn into a got one.
    auto offer = offerItem({{"pointGetStatus", 2}});
    offer->beDonePoitGetStatus();
    EXPECT_EQ(offer->pointGetStatus(), 2u);  // already have never becomes got
    // This makes the same offer collectable, so the second done call is accepted and the status
    // ends at 1.
    offer->beCanGetPointStatus();
    offer->beDonePoitGetStatus();
    EXPECT_EQ(offer->pointGetStatus(), 1u);
}

// pointExpireLimit wins over expireDate whenever it can be read as a number, so the first case
// gives 1800000000 and not 5. In the third case "soon" is no number and the limit falls back to 9.
// With neither key the limit is 0, whereas a missing balance stays absent and is not turned into
// 0.
TEST(LRVPointItemTest, TheBalanceTakesItsLimitFromEitherKey) {
    struct Case {
        Json answer;
        std::optional<double> point;
        double limit;
    };
    for (const Case& c : std::vector<Case>{
             {{{"point", 30}, {"pointExpireLimit", 1800000000}, {"expireDate", 5}}, 30, 1800000000},
             {{{"point", "7"}, {"expireDate", 1700000000}}, 7, 1700000000},
             {{{"pointExpireLimit", "soon"}, {"expireDate", 9}}, std::nullopt, 9},
             {Json::object(), std::nullopt, 0}}) {
        // The answer itself is the trace text, so a failing row can be told from the others.
        SCOPED_TRACE(c.answer.dump());
        LRVPoint point = LRVPoint::initWithJSON(c.answer);
        EXPECT_EQ(point.point(), c.point);
        EXPECT_EQ(point.expireDate(), c.limit);
    }
}

TEST(LRVPointItemTest, ConversionsSkipWhatIsNotAnOffer) {
    // Four entries go in, but 5 and "b" are not objects. The remaining two close up, so "c" is
    // found at index 1 and not at its old index 3.
    auto items = LRVPointItemAPIManager::pointItemsArrayFromJSON(
        Json::array({{{"pointGrantId", "a"}}, 5, "b", {{"pointGrantId", "c"}}}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->pointItemId(), "c");
    EXPECT_TRUE(LRVPointItemAPIManager::pointItemsArrayFromJSON(Json::object()).empty());
    // Here the entries are bare ids, not objects, and the number 7 becomes the text "7". An offer
    // built this way knows nothing but its id, so status and start date read as 0.
    auto ids = LRVPointItemAPIManager::pointItemsArrayFromOnlyIdsJSON(Json::array({"x", 7}));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[1]->pointItemId(), "7");
    EXPECT_EQ(ids[0]->pointGetStatus(), 0u);
    EXPECT_EQ(ids[0]->startDate(), 0);

    // An offer without status 2 contributes nothing, and with no contributor the result is nullopt
    // rather than an empty string. That difference tells the reporting call that there is nothing
    // to send.
    EXPECT_EQ(LRVPointItemAPIManager::pointGrantIds({offerItem({{"pointGrantId", "a"}})}),
              std::nullopt);
    // "z" has status 4 and is left out, and the other two keep their order, joined by a comma
    // without a space.
    EXPECT_EQ(LRVPointItemAPIManager::pointGrantIds(
                  {offerItem({{"pointGrantId", "a"}, {"pointGetStatus", 2}}),
                   offerItem({{"pointGrantId", "z"}, {"pointGetStatus", 4}}),
                   offerItem({{"pointGrantId", "b"}, {"pointGetStatus", 2}})}),
              "a,b");
}

// Checks a whole page from request path to callback. The entry 3 is no offer and is dropped,
// leaving one item, and the text "1" counts as true for hasNext.
TEST_F(LRVPointItemAPIManagerTest, APageCarriesTheVersionAndTheNextIndex) {
    // The version has to be set before the request is built. "8.1" appears in the path as
    // 8.001000, with the minor number in the thousandths and six decimals in total.
    foundation::Config::shared().set("device.systemVersion", "8.1");
    service.route("GET", "/service/rewards/getPointGrantItemList/v1/*",
                  CannedResponse::json({{"status", 1},
                                        {"point", 12},
                                        {"expireDate", 1700000000},
                                        {"pointItems", Json::array({{{"pointGrantId", "a"}}, 3})},
                                        {"hasNext", "1"}}));
    std::optional<std::pair<Items, bool>> page;
    std::optional<LRVPoint> balance;
    // The index passed in counts from 0 and the service counts from 1, so index 2 asks for the
    // page whose path ends in /3.
    LRVPointItemAPIManager::pointItems(
        asker(), 2,
        [&](const LRVPoint& point, const Items& items, bool hasNext) {
            balance = point;
            page = {items, hasNext};
        },
        nullptr);
    ASSERT_TRUE(runUntil([&] { return page.has_value(); }));
    auto& account = LRVAccountManager::currentAccount();
    // The path segments have a fixed order: token, device id, language, version, page. Device id
    // and language are read from the current account, so the test does not depend on their values.
    EXPECT_EQ(service.lastRequest()->path, "/service/rewards/getPointGrantItemList/v1/token-5/" +
                                               account.deviceUUID() + "/" +
                                               account.deviceLanguageCode() + "/8.001000/3");
    EXPECT_EQ(page->first.size(), 1u);
    EXPECT_TRUE(page->second);
    EXPECT_EQ(balance->point(), 12);
    EXPECT_EQ(balance->expireDate(), 1700000000);
}

// A successful status with unusable contents still reaches the success callback. Items that are no
// array give an empty page, and "x" for hasNext gives false, so paging stops instead of asking on
// for ever.
TEST_F(LRVPointItemAPIManagerTest, ABadAnswerReadsAsAnEmptyLastPage) {
    service.route("GET", "/service/rewards/getPointGrantItemList/v1/*",
                  CannedResponse::json({{"status", 1}, {"pointItems", "none"}, {"hasNext", "x"}}));
    std::optional<bool> hasNext;
    // Starts at a value the answer cannot produce, so the 0 checked below must have been written
    // by the callback.
    std::size_t count = 99;
    LRVPointItemAPIManager::pointItems(
        asker(), 0,
        [&](const LRVPoint&, const Items& items, bool next) {
            count = items.size();
            hasNext = next;
        },
        nullptr);
    ASSERT_TRUE(runUntil([&] { return hasNext.has_value(); }));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(*hasNext);
}

// Runs the three single requests one after another, each awaited before the next. lastRequest
// would otherwise not be sure to name the request under test.
TEST_F(LRVPointItemAPIManagerTest, GrantStateAndAchievedRequests) {
    service.route("GET", "/service/rewards/getPointGrantItemState/v1/*",
                  CannedResponse::json({{"status", 1}, {"point", 3}}));
    service.route("POST", "/service/rewards/grantPoint/v1",
                  CannedResponse::json({{"status", 1}, {"point", 8}, {"pointExpireLimit", 99}}));
    service.route("GET", "/service/rewards/getAchievedPointGrantIdList/v1/token-5",
                  CannedResponse::json({{"status", 1}, {"pointGrantIds", {"a", "b"}}}));
    auto offer = offerItem({{"pointGrantId", "a"}});
    std::optional<double> state, granted;
    Items achieved;
    LRVPointItemAPIManager::checkPointItemStatus(
        asker(), *offer, [&](const LRVPoint& point) { state = point.point(); }, nullptr);
    ASSERT_TRUE(runUntil([&] { return state.has_value(); }));
    // The state request carries the offer's id as the last path segment, after the version.
    EXPECT_TRUE(service.lastRequest()->path.ends_with("/8.001000/a"));
    LRVPointItemAPIManager::getPoint(
        asker(), *offer, [&](const LRVPoint& point) { granted = point.point(); }, nullptr);
    ASSERT_TRUE(runUntil([&] { return granted.has_value(); }));
    // The grant is a POST, so token, device id and offer id travel as form values and not in the
    // path.
    auto grant = service.lastRequest();
    EXPECT_EQ(grant->formValue("token"), "token-5");
    EXPECT_EQ(grant->formValue("uuid"), LRVAccountManager::currentAccount().deviceUUID());
    EXPECT_EQ(grant->formValue("pointGrantId"), "a");
    EXPECT_EQ(*granted, 8);
    LRVPointItemAPIManager::canPointGetItems(
        asker(), [&](const Items& items) { achieved = items; }, nullptr);
    // The list of ids starts empty, so waiting for two entries also proves that the answer came
    // back and was converted.
    ASSERT_TRUE(runUntil([&] { return achieved.size() == 2; }));
    EXPECT_EQ(achieved[1]->pointItemId(), "b");
}

// One answer serves both calls, so the two errors must agree in domain and code. What is checked
// beyond that is that the list's error carries a text that can be shown.
TEST_F(LRVPointItemAPIManagerTest, FailuresAreFormattedExceptTheGrants) {
    // The star as method lets this one route answer both the GET for the list and the POST for the
    // grant.
    service.route("*", "/service/rewards/*",
                  CannedResponse::json({{"status", 0}, {"errorCode", 12}}));
    auto offer = offerItem({{"pointGrantId", "a"}});
    std::optional<foundation::Error> listError, grantError;
    LRVPointItemAPIManager::pointItems(asker(), 0, nullptr,
                                       [&](const foundation::Error& error) { listError = error; });
    LRVPointItemAPIManager::getPoint(asker(), *offer, nullptr,
                                     [&](const foundation::Error& error) { grantError = error; });
    // Both requests are under way together and may fail in either order, so the wait covers the
    // pair. Comparing earlier would dereference an empty optional.
    ASSERT_TRUE(runUntil([&] { return listError && grantError; }));
    EXPECT_EQ(listError->domain, grantError->domain);
    EXPECT_EQ(listError->code, grantError->code);
    EXPECT_FALSE(listError->localizedDescription().empty());
}

TEST_F(LRVPointItemAPIManagerTest, NothingIsSentWithoutAToken) {
    // After this the account has no token to offer. asker() is called only later, so it picks up
    // the signed-out state.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    std::optional<foundation::Error> error;
    LRVPointItemAPIManager::canPointGetItems(asker(), nullptr,
                                             [&](const foundation::Error& e) { error = e; });
    // The error is expected at once, with no turn of the run loop: the missing token is noticed
    // before any request is made.
    EXPECT_TRUE(error.has_value());
    // This call takes no callbacks, so only the request count can show that it stayed silent. The
    // offer has status 2 and would be reported for a signed-in member.
    LRVPointItemAPIManager::postAlreadyHaveStatus(
        asker(), {offerItem({{"pointGrantId", "a"}, {"pointGetStatus", 2}})});
    // Time has to pass before the count means anything, since a request started by mistake might
    // not have reached the service yet.
    advance(0.1);
    EXPECT_EQ(service.requestCount(), 0u);
}

// The first call holds an offer without status 2, so there are no ids to report and no request
// goes out. The second holds two such offers and sends a single request naming both.
TEST_F(LRVPointItemAPIManagerTest, InstalledAppsAreReportedOnlyWhenThereAreAny) {
    service.route("POST", "/service/rewards/setInstalledApps/v1",
                  CannedResponse::json({{"status", 1}}));
    LRVPointItemAPIManager::postAlreadyHaveStatus(asker(), {offerItem({{"pointGrantId", "a"}})});
    advance(0.1);
    EXPECT_EQ(service.requestCount(), 0u);
    LRVPointItemAPIManager::postAlreadyHaveStatus(
        asker(), {offerItem({{"pointGrantId", "a"}, {"pointGetStatus", 2}}),
                  offerItem({{"pointGrantId", "b"}, {"pointGetStatus", 2}})});
    ASSERT_TRUE(runUntil([&] { return service.requestCount() == 1; }));
    EXPECT_EQ(service.lastRequest()->formValue("pointGrantIds"), "a,b");
}

// Type 0 is the app install category, the one tested for installation. The grant id gets a prefix,
// so it cannot be mistaken for the store id that names the record: "111" belongs to "offer-111".
Json appOffer(const std::string& appId, const std::string& scheme, int status = 0) {
    return {{"pointGrantId", "offer-" + appId},
            {"pointGrantType", 0},
            {"appStoreId", appId},
            {"urlScheme", scheme},
            {"pointGetStatus", status}};
}

// An application found installed when its offer is first seen was not installed because of the
// offer. Since no record is written, the second load is a first sight again and must come to the
// same result.
TEST_F(LRVPointItemAPIManagerTest, AnAppInstalledAtFirstSightIsDroppedAndNeverRecorded) {
    installed.insert("puzzle://");
    for (int load = 0; load < 2; ++load) {
        auto offer = offerItem(appOffer("111", "puzzle://"));
        auto visible = LRVAppToAppManager::removeExceptedPointItems({offer}, canOpen());
        EXPECT_TRUE(visible.empty());
        // The offer object itself is changed although it is dropped from the result. The caller
        // can therefore still pass the full list to pointGrantIds and report it.
        EXPECT_EQ(offer->pointGetStatus(), 2u);
        EXPECT_EQ(LRVPointItemAPIManager::pointGrantIds({offer}), "offer-111");
        EXPECT_FALSE(std::filesystem::exists(recordPath("111")));
    }
}

// The record written at first sight states that the application was absent. On the second load it
// is installed, but the record shows that it came later, so the offer stays visible and now counts
// as downloaded.
TEST_F(LRVPointItemAPIManagerTest, AnAppAbsentAtFirstSightKeepsItsOfferAfterInstalling) {
    auto first = offerItem(appOffer("222", "game://"));
    EXPECT_EQ(LRVAppToAppManager::removeExceptedPointItems({first}, canOpen()).size(), 1u);
    ASSERT_TRUE(std::filesystem::exists(recordPath("222")));
    // The record is read back from disk, which checks that the flag and the scheme survive being
    // written and not merely that a file exists.
    auto record = LRVAppToAppManager::appToAppFromDocumentWithAppId("222");
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->isAlreadyHave());
    EXPECT_EQ(record->urlScheme(), "game://");
    installed.insert("game://");
    auto again = offerItem(appOffer("222", "game://"));
    EXPECT_EQ(LRVAppToAppManager::removeExceptedPointItems({again}, canOpen()).size(), 1u);
    EXPECT_TRUE(LRVAppToAppManager::isDownloadedApp(*again, canOpen()));
    // Another application has its own record.
    LRVAppToAppManager::removeExceptedPointItems({offerItem(appOffer("333", "other://"))},
                                                 canOpen());
    EXPECT_TRUE(std::filesystem::exists(recordPath("333")));
}

// Four offers go in and three come out. "gone" is dropped for its status 2 alone, whatever its
// category. The survey stays although its scheme can be opened, and the two app offers stay
// because statuses 4 and 1 are already beyond the first sight test.
TEST_F(LRVPointItemAPIManagerTest, TheVisibleOfferRules) {
    installed.insert("cat://");
    auto visible = LRVAppToAppManager::removeExceptedPointItems(
        {offerItem({{"pointGrantId", "gone"}, {"pointGrantType", 105}, {"pointGetStatus", 2}}),
         offerItem({{"pointGrantId", "survey"}, {"pointGrantType", 103}, {"urlScheme", "cat://"}}),
         offerItem(appOffer("444", "cat://", 4)), offerItem(appOffer("555", "cat://", 1))},
        canOpen());
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0]->pointItemId(), "survey");
    // A category other than app install is never tested for installation.
    EXPECT_FALSE(LRVAppToAppManager::isDownloadedApp(*visible[0], canOpen()));
    // An app offer whose status is already 4 needs no record, so none is written for it.
    EXPECT_FALSE(std::filesystem::exists(recordPath("444")));
}

// The app id becomes a file name, so an id with a slash, a parent step or no characters is
// refused. Refusal costs only the record and not the offer.
TEST_F(LRVPointItemAPIManagerTest, RecordsAreWrittenOnlyUnderPlainNames) {
    for (const std::string bad : {"../escape", "a/b", "..", ""}) {
        SCOPED_TRACE(bad);
        auto offer = offerItem(appOffer(bad, "none://"));
        EXPECT_FALSE(LRVAppToAppManager::saveAppToAppFromPointItem(*offer));
        // No record: the offer stays visible and is tested again next time.
        EXPECT_EQ(LRVAppToAppManager::removeExceptedPointItems({offer}, canOpen()).size(), 1u);
    }
    // From the Apps directory "../escape" would lead one level up, to exactly this file, so its
    // absence shows that the id was not followed.
    EXPECT_FALSE(std::filesystem::exists(foundation::Sandbox::documents() / ".InternalAppToApp" /
                                         "escape.dat"));
}

// Damaged contents must not block an offer for good. Reading them gives no record and clears the
// file, and the next first sight writes a usable one.
TEST_F(LRVPointItemAPIManagerTest, AnUnreadableRecordIsEmptiedAndCountsAsAbsent) {
    auto path = LRVAppToAppManager::filePathForAppToApp("666");
    ASSERT_TRUE(path);
    // Written directly to the record's path, past the manager, so the file exists but cannot be
    // decoded.
    foundation::FileManager::writeToFile(std::string_view("garbage"), *path, true);
    EXPECT_FALSE(LRVAppToAppManager::appToAppFromDocumentWithAppId("666"));
    // The comparison only demands that the old bytes are gone. An emptied file and a removed one
    // both pass, the latter through value_or.
    EXPECT_NE(foundation::FileManager::contentsAtPath(*path).value_or(std::vector<std::uint8_t>{}),
              std::vector<std::uint8_t>({'g', 'a', 'r', 'b', 'a', 'g', 'e'}));
    // Seen again while absent: a fresh record is written over it.
    auto offer = offerItem(appOffer("666", "six://"));
    EXPECT_EQ(LRVAppToAppManager::removeExceptedPointItems({offer}, canOpen()).size(), 1u);
    // The record can be read again, which needs the offer's application to be absent: an installed
    // one would have been dropped without a record.
    EXPECT_TRUE(LRVAppToAppManager::appToAppFromDocumentWithAppId("666"));
}

}  // namespace
