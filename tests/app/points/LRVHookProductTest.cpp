/*
 * Feeds JSON to the hook product model and checks what it keeps, refuses and reports. Products
 * come from a shared table keyed by product and seller, so parsing the same pair again updates the
 * known object and tells its observers only about real changes. Further tests cover the archive,
 * the app version rule, the choice of road when a member applies, and the image cache. Answers
 * from the network or the cache arrive on a later turn of the run loop, so tests start a call and
 * then wait with runUntil. The signed-in member is 5 unless a test changes the account to
 * device-only.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/points/LRVHookProduct.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

constexpr double kNow = foundation::Clock::kManualStart;  // 2026-01-01T00:00:00Z

// The smallest product most tests need. Entries in extra replace the defaults of the same key, so
// a test can pass its own name. The default name is padded with blanks so that the trimming can be
// checked.
Json item(int type, Json extra = Json::object()) {
    Json value = {{"productId", "p1"}, {"productType", type}, {"name", "  Mug  "}};
    value.update(extra);
    return value;
}

// Counts the two kinds of notification separately, because a change of subscribers and a change of
// other data must be told apart.
struct CountingObserver : LRVHookProductObserver {
    int metadata = 0;
    int subscribers = 0;
    void hookProductDidUpdateSubscribedUsers(LRVHookProduct&) override { ++subscribers; }
    void hookProductDidUpdateMetadata(LRVHookProduct&) override { ++metadata; }
};

class LRVHookProductTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    // Read while the fixture is being built, before a test can point the bundle elsewhere, so
    // TearDown can put the real path back.
    std::filesystem::path originalResources = foundation::Bundle::main().resourcePath();

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
    }

    void TearDown() override {
        // The main bundle is shared by the whole process. Without this step the folder set by
        // setAppVersion would stay in use for later tests.
        foundation::Bundle::main().setResourcePath(originalResources);
        testsupport::Fixture::TearDown();
    }

    // Changes the current account in a transaction so that the product no longer treats the user
    // as a member. The sign-in from SetUp is undone for the rest of the test.
    static void becomeDeviceOnly() {
        LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
            [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    }

    // Writes an Info.json holding only the version and makes its folder the resource path of the
    // main bundle. The temporary stream is closed at the end of its statement, so the file is
    // complete before the path is switched.
    void setAppVersion(const std::string& version) {
        auto folder = sandbox() / "bundle";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Info.json") << Json{{"CFBundleShortVersionString", version}}.dump();
        foundation::Bundle::main().setResourcePath(folder);
    }
};

TEST_F(LRVHookProductTest, OnlyQuestionnaireLotteryWallpaperAndFilterTypesAreCreatedFromJSON) {
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7}) {
        // Starts as true so that a refused type must actively set it to false. Each type also gets
        // its own identifier, so no product from an earlier round can be found in the table.
        bool isNew = true;
        auto product =
            LRVHookProduct::productWithID("id" + std::to_string(type), 9, item(type), &isNew);
        bool accepted = type == 0 || type == 1 || type == 4 || type == 6;
        EXPECT_EQ(product != nullptr, accepted) << type;
        EXPECT_EQ(isNew, accepted) << type;
        if (product) {
            EXPECT_EQ(product->productType(), type);
            // Types 1, 4 and 6 are accepted as products too, but only type 0 answers true here.
            EXPECT_EQ(product->isHookProduct(), type == 0);
        }
    }
}

TEST_F(LRVHookProductTest, ValueRules) {
    // Mixes the forms a server value may take: the seller and points as text, a count as a
    // boolean, one date as text and the other as Unix seconds. Each is converted to the type of
    // its field instead of being refused.
    auto product = LRVHookProduct::initWithProductID("p1", "12",
                                                     item(4, {{"description", 42},
                                                              {"sortNo", "7abc"},
                                                              {"requirePoint", "1.5"},
                                                              {"subscribeCount", true},
                                                              {"startDate", "2025-12-31T23:00:00Z"},
                                                              {"endDate", 1767229200},
                                                              {"url", "https://shop.example/p1"},
                                                              {"image", Json::array()},
                                                              {"annotation", nullptr},
                                                              {"requireEmailStatus", "1"}}));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->sellerSNSIdentifier(), 12);
    EXPECT_EQ(product->productName(), "Mug");
    EXPECT_EQ(product->productDescription(), "42");
    // Leading digits are enough for a number: "7abc" reads as 7.
    EXPECT_EQ(product->sortOrder(), 7);
    EXPECT_EQ(product->requirePoint(), 1.5);
    EXPECT_EQ(product->subscribeCount(), 1);
    EXPECT_EQ(product->startDate(), kNow - 3600);
    // The JSON holds no display dates, so they fall back to the sale dates.
    EXPECT_EQ(product->displayStartDate(), kNow - 3600);
    // 1767229200 is 3600 seconds after the test clock's start of 1767225600, so now lies between
    // the start and end dates.
    EXPECT_EQ(product->endDate(), kNow + 3600);
    EXPECT_EQ(product->displayEndDate(), kNow + 3600);
    EXPECT_EQ(product->linkURL(), "https://shop.example/p1");
    // An empty array is no address, and a null annotation counts as absent. Neither makes the
    // whole product fail.
    EXPECT_FALSE(product->displayImageURL());
    EXPECT_FALSE(product->annotation());
    EXPECT_TRUE(product->isNeedEmailAccount());
    EXPECT_TRUE(product->isAlreadyAvailable());
    EXPECT_FALSE(product->isExpired());

    // A blank name, a name that is no text and a date of another form read as absent.
    product->updateWithJSONResponse(item(4, {{"name", " \n "}, {"startDate", "2025-12-31"}}));
    EXPECT_FALSE(product->productName());
    EXPECT_FALSE(product->startDate());
    // The name is stricter than the description: the number 42 became the text "42" above, while 5
    // leaves the name empty.
    product->updateWithJSONResponse(item(4, {{"name", 5}}));
    EXPECT_FALSE(product->productName());
}

TEST_F(LRVHookProductTest, IdentifiersAreCheckedAndLookedUpByNumber) {
    // The product identifier must be text that is not blank, so a single space and the number 7
    // are both refused.
    EXPECT_FALSE(LRVHookProduct::initWithProductID(" ", 3, item(1)));
    EXPECT_FALSE(LRVHookProduct::initWithProductID(7, 3, item(1)));
    // The seller must be a number above zero, whether it comes as a number or as text.
    for (const Json& seller : {Json(0), Json(-3), Json("-3"), Json("0"), Json(nullptr)})
        EXPECT_FALSE(LRVHookProduct::productWithID("p1", seller, item(1))) << seller;

    auto product = LRVHookProduct::productWithID("p1", 345, item(1));
    ASSERT_TRUE(product);
    // The seller is compared by its numeric value, so "345" and 345 find the same object. The
    // table key joins both parts, as in "p1+345".
    EXPECT_EQ(LRVHookProduct::cachedProductWithID("p1", "345"), product);
    EXPECT_EQ(LRVHookProduct::cachedProductWithID("p1", 345), product);
    EXPECT_FALSE(LRVHookProduct::cachedProductWithID("p1", 0));
    EXPECT_FALSE(LRVHookProduct::cachedProductWithID("p1", -3));
    EXPECT_FALSE(LRVHookProduct::cachedProductWithID("", 345));
    EXPECT_EQ(LRVHookProduct::sharedProductsTable().count("p1+345"), 1u);

    // These two are built directly and are separate objects from the one in the table. Equality
    // and hash depend on product and seller, so the same product of seller 346 is a different one.
    LRVHookProduct same("p1", 345), other("p1", 346);
    EXPECT_TRUE(product->isEqual(same));
    EXPECT_EQ(product->hash(), same.hash());
    EXPECT_FALSE(product->isEqual(other));
}

TEST_F(LRVHookProductTest, SecondParseChangesNothingAndARefusedTypeKeepsTheKnownProduct) {
    auto observer = std::make_shared<CountingObserver>();
    bool isNew = false, changed = false;
    auto product = LRVHookProduct::productWithID("p1", 9, item(1), &isNew, &changed);
    ASSERT_TRUE(product);
    EXPECT_TRUE(isNew);
    product->addObserver(observer);

    // The same JSON returns the same object. Both flags are written on this call as well: isNew
    // falls back from true to false, and observers hear nothing.
    EXPECT_EQ(LRVHookProduct::productWithID("p1", 9, item(1), &isNew, &changed), product);
    EXPECT_FALSE(isNew);
    EXPECT_FALSE(changed);
    EXPECT_EQ(observer->metadata, 0);

    // One new value is enough to set the changed flag and notify once. The subscribers did not
    // change, so their counter stays at 0.
    EXPECT_EQ(
        LRVHookProduct::productWithID("p1", 9, item(1, {{"requirePoint", 30}}), &isNew, &changed),
        product);
    EXPECT_TRUE(changed);
    EXPECT_EQ(observer->metadata, 1);
    EXPECT_EQ(observer->subscribers, 0);

    // A type the client does not take is refused, but the known product is still listed.
    EXPECT_EQ(LRVHookProduct::productWithID("p1", 9, item(2), &isNew, &changed), product);
    EXPECT_FALSE(changed);
    // The refused JSON leaves no trace: the type stays 1 and the points stay 30 from the previous
    // parse.
    EXPECT_EQ(product->productType(), 1);
    EXPECT_EQ(product->requirePoint(), 30);
}

TEST_F(LRVHookProductTest, SubscriptionFollowsTheCurrentMember) {
    auto observer = std::make_shared<CountingObserver>();
    auto product = LRVHookProduct::productWithID("p1", 9, item(1));
    product->addObserver(observer);
    // The subscribe entry speaks about the current member, here 5. It counts both as changed data
    // and as a changed subscriber set, so each counter goes up by one.
    EXPECT_TRUE(product->updateWithJSONResponse(item(1, {{"subscribe", "1"}})));
    EXPECT_TRUE(product->isUserSubscribed(5));
    EXPECT_EQ(observer->metadata, 1);
    EXPECT_EQ(observer->subscribers, 1);
    // Repeating the entry adds nobody to the set, so the update returns false and no observer is
    // called.
    EXPECT_FALSE(product->updateWithJSONResponse(item(1, {{"subscribe", "1"}})));
    EXPECT_EQ(observer->subscribers, 1);
    EXPECT_TRUE(product->updateWithJSONResponse(item(1, {{"subscribe", 0}})));
    EXPECT_FALSE(product->isUserSubscribed(5));

    EXPECT_TRUE(product->setUserSubscribedIfNeeded(8));
    EXPECT_FALSE(product->setUserSubscribedIfNeeded(8));
    // Three real changes so far: member 5 added, member 5 removed and member 8 added. The repeated
    // calls in between do not count.
    EXPECT_EQ(observer->subscribers, 3);

    // A device-only user leaves the set alone.
    becomeDeviceOnly();
    EXPECT_FALSE(product->updateWithJSONResponse(item(1, {{"subscribe", 1}})));
    EXPECT_TRUE(product->isUserSubscribed(8));
}

TEST_F(LRVHookProductTest, DatesEqualToNowHaveBeenReached) {
    // This JSON has no dates, so each answer below depends only on what the setters put in.
    auto product = LRVHookProduct::productWithID("p1", 9, item(1));
    product->setEndDate(kNow);
    product->setDisplayEndDate(kNow + 1);
    product->setDisplayStartDate(kNow);
    EXPECT_TRUE(product->isExpired());
    // The end date equal to now has passed, but the display end is one second ahead, so the
    // product is expired and still displayed. The two pairs of dates are judged separately.
    EXPECT_FALSE(product->isDisplayExpired());
    EXPECT_TRUE(product->isDisplayAlreadyAvailable());
    // A missing start date does not mean available from the beginning; it means not available.
    EXPECT_FALSE(product->isAlreadyAvailable());  // no start date
}

TEST_F(LRVHookProductTest, StateAnswerTurnsAShortageIntoTheFlagOnly) {
    auto product = LRVHookProduct::productWithID("p1", 9, item(4));
    product->changeStatusWithJSON(
        {{"purchaseStatus", 1}, {"subscribeStatus", 0}, {"contentsUrl", "https://x/a.zip"}});
    EXPECT_EQ(product->purchaseStatus(), 1);
    EXPECT_EQ(product->contentsUrl(), "https://x/a.zip");
    // Purchase status 2, here as text, raises the shortage flag but is not stored, so the earlier
    // status of 1 survives. The answer has no contents address, and the one from the previous
    // answer is cleared.
    product->changeStatusWithJSON({{"purchaseStatus", "2"}});
    EXPECT_TRUE(product->isStatusPointShortageAtLast());
    EXPECT_EQ(product->purchaseStatus(), 1);
    EXPECT_FALSE(product->contentsUrl());
    // Any shortage is forgotten with the next ordinary answer: 0 is stored and the flag is
    // lowered.
    product->changeStatusWithJSON({{"purchaseStatus", 0}});
    EXPECT_FALSE(product->isStatusPointShortageAtLast());
    EXPECT_EQ(product->purchaseStatus(), 0);
}

TEST_F(LRVHookProductTest, ArchiveRoundTrip) {
    auto product = LRVHookProduct::productWithID("p1", 9,
                                                 item(6, {{"requirePoint", 50},
                                                          {"startDate", "2025-12-31T23:00:00Z"},
                                                          {"requireAppVersion", "2.5"},
                                                          {"subscribe", 1},
                                                          {"sortNo", 3}}));
    // The viewed mark does not come from the JSON of this test, so it is set by hand to have
    // something to find after the round trip.
    product->setViewedByUserIfNeeded();
    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(product);
    auto restored =
        foundation::KeyedUnarchiver::unarchiveObjectWithData(data)->objectAs<LRVHookProduct>();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->productID(), "p1");
    EXPECT_EQ(restored->sellerSNSIdentifier(), 9);
    EXPECT_EQ(restored->productType(), 6);
    EXPECT_EQ(restored->requirePoint(), 50);
    EXPECT_EQ(restored->startDate(), kNow - 3600);
    EXPECT_EQ(restored->productName(), "Mug");
    EXPECT_EQ(restored->sortOrder(), 3);
    EXPECT_EQ(restored->requireAppVersion(), "2.5");
    EXPECT_TRUE(restored->isViewedByUser());
    // The subscribe entry was stored for member 5 at parsing, and the archive keeps that set of
    // members.
    EXPECT_TRUE(restored->isUserSubscribed(5));

    // Type 0 is not written and reads back as 0.
    restored->setProductType(0);
    auto again = foundation::KeyedUnarchiver::unarchiveObjectWithData(
                     foundation::KeyedArchiver::archivedDataWithRootObject(restored))
                     ->objectAs<LRVHookProduct>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isHookProduct());
}

TEST_F(LRVHookProductTest, AppVersionTest) {
    struct Case {
        const char* app;
        std::optional<std::string> required;
        bool allowed;
    };
    // Versions are compared part by part as numbers, so 2.10 is newer than 2.9. When all shared
    // parts are equal the longer version is the newer one: 2.5 does not satisfy 2.5.0, but 2.5.0
    // satisfies 2.5. A product without a required version is not allowed at all.
    for (const Case& c :
         {Case{"2.5", "2.5.0", false}, Case{"2.10", "2.9", true}, Case{"2.5.0", "2.5", true},
          Case{"3.0", "3.0", true}, Case{"3.0", std::nullopt, false}}) {
        setAppVersion(c.app);
        LRVHookProduct product("p", 1);
        product.setRequireAppVersion(c.required);
        EXPECT_EQ(product.isAllowedUseForThisAppVersion(), c.allowed) << c.app;
    }
}

TEST_F(LRVHookProductTest, ApplyDecision) {
    enum Road { None, Start, SNS, Mail, NotReward, Failed };
    // Returns without waiting, so it sees only a handler called during the call itself. The result
    // stays empty when the decision needs an answer from the service.
    auto decide = [](LRVHookProduct& product) {
        std::optional<Road> road;
        product.checkRewardItemWithStartPurchaseHandler(
            [&] { road = Start; }, [&] { road = SNS; }, [&] { road = Mail; },
            [&] { road = NotReward; }, [&](const foundation::Error&) { road = Failed; });
        return road;
    };
    auto product = LRVHookProduct::productWithID("p1", 9, item(1, {{"requireEmailStatus", 1}}));

    // Only the mail status varies between the answers; calling this again replaces the answer for
    // the same path.
    auto status = [&](int email) {
        service.route("GET", "/service/ridds/getStatus/v1/*",
                      testsupport::CannedResponse::json({{"status", 1},
                                                         {"userStatus", 1},
                                                         {"emailStatus", email},
                                                         {"questionnaireStatus", 0}}));
    };
    // Makes the same call as decide but waits until one of the five handlers has run, for
    // decisions that depend on the status request.
    auto decideLater = [&](LRVHookProduct& item) {
        std::optional<Road> road;
        item.checkRewardItemWithStartPurchaseHandler(
            [&] { road = Start; }, [&] { road = SNS; }, [&] { road = Mail; },
            [&] { road = NotReward; }, [&](const foundation::Error&) { road = Failed; });
        EXPECT_TRUE(runUntil([&] { return road.has_value(); }));
        return road;
    };
    // The product requires a mail address. With mail status 0 the member is sent to the mail road,
    // and with 1 the purchase may start.
    status(0);
    EXPECT_EQ(decideLater(*product), Mail);
    status(1);
    EXPECT_EQ(decideLater(*product), Start);
    // A type 0 product ends as not a reward, even though the service still gives the answer that
    // let the other product start.
    auto questionnaire = std::make_shared<LRVHookProduct>("q", 9);  // type 0
    EXPECT_EQ(decideLater(*questionnaire), NotReward);
    service.route("GET", "/service/ridds/getStatus/v1/*",
                  testsupport::CannedResponse::json({{"status", 0}}, 500));
    EXPECT_EQ(decideLater(*product), Failed);

    becomeDeviceOnly();
    std::size_t before = service.requests().size();
    // A device-only user is sent to the SNS road within the call and without any request, which
    // the unchanged request count confirms.
    EXPECT_EQ(decide(*product), SNS);
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(LRVHookProductTest, ImageWithoutAddressAnswersOnALaterTurn) {
    auto product = LRVHookProduct::productWithID("p1", 9, item(1));
    std::optional<std::string> answered;
    std::string id = product->loadDisplayImageWithCompletion(
        [&](LRVHookProduct::ImagePtr image, const std::string& requestID) {
            EXPECT_FALSE(image);
            answered = requestID;
        },
        nullptr);
    // The caller must receive the request identifier before the answer, or it could not match the
    // two. For that reason even a product without an address answers later, with an empty image.
    EXPECT_FALSE(answered);
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(runUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(answered, id);
}

TEST_F(LRVHookProductTest, ImagesAreDownloadedOnceThroughTheImageCache) {
    // Draws a plain picture 90 pixels wide, so the width alone shows that the downloaded bytes
    // were decoded.
    auto context = graphics::Context::bitmap(90, 60, false);
    context->setFillColor(graphics::Color::rgb255(200, 80, 120));
    context->fillRect({0, 0, 90, 60});
    auto jpeg = graphics::encodeJPEG(context->makeImage(), 0.9);
    service.route(
        "GET", "/images/thumb.jpg",
        testsupport::CannedResponse::text(std::string(jpeg.begin(), jpeg.end()), "image/jpeg"));
    // The answer claims to be a JPEG, so it is the failed decoding and not the content type that
    // has to be noticed.
    service.route("GET", "/images/broken.jpg",
                  testsupport::CannedResponse::text("not a picture", "image/jpeg"));
    auto product =
        LRVHookProduct::productWithID("p1", 9,
                                      item(1, {{"imageThumbnail", service.url("/images/thumb.jpg")},
                                               {"image", service.url("/images/broken.jpg")}}));
    EXPECT_FALSE(product->cachedThumbnailImage());

    // Loads the thumbnail, waits for the answer and passes its width out, with 0 for an empty
    // image. It also checks that the answer carries the identifier returned by the call.
    auto load = [&](std::size_t* width) {
        std::optional<std::string> answered;
        std::string id = product->loadThumbnailImageWithCompletion(
            [&](LRVHookProduct::ImagePtr image, const std::string& requestID) {
                *width = image ? std::size_t(image->width()) : 0;
                answered = requestID;
            },
            nullptr);
        EXPECT_FALSE(answered);  // never on the caller's turn
        EXPECT_TRUE(runUntil([&] { return answered.has_value(); }));
        EXPECT_EQ(answered, id);
    };
    std::size_t width = 0;
    load(&width);
    EXPECT_EQ(width, 90u);
    ASSERT_TRUE(product->cachedThumbnailImage());
    // Counts the requests for one path, so a load answered from the cache can be told from a
    // second download.
    auto requests = [&](const std::string& path) {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == path;
        return n;
    };
    EXPECT_EQ(requests("/images/thumb.jpg"), 1u);
    // The second time comes from the cache, still on a later turn.
    width = 0;
    load(&width);
    EXPECT_EQ(width, 90u);
    EXPECT_EQ(requests("/images/thumb.jpg"), 1u);

    // What does not decode fails and is not kept.
    bool failed = false;
    product->loadDisplayImageWithCompletion([](LRVHookProduct::ImagePtr, const std::string&) {},
                                            [&](const foundation::Error&) { failed = true; });
    EXPECT_TRUE(runUntil([&] { return failed; }));
    EXPECT_FALSE(product->cachedDisplayImage());
}

}  // namespace
