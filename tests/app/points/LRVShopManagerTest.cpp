#include <gtest/gtest.h>

#include <fstream>

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/LRVShopManager.h"
#include "app/points/PointsPorts.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Shared.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// Holds the token of member 5 and seller 9, so it matches nothing for a user without a token. The
// star stands for the rest of the path, which ends in the page number.
constexpr const char* kPages = "/service/ridds/getProductList/v2/token-5/9/*";

// Builds an item as the service would send it, not a product object. The default type 1 counts in
// the badge; type 0 is a questionnaire product, which does not.
Json product(const std::string& id, int sortNo, int type = 1) {
    return {{"productId", id}, {"productType", type}, {"sortNo", sortNo}, {"name", id}};
}

// The extra keys are merged last, so they can add fields such as the point balance or replace the
// ones set here.
Json page(Json items, bool hasNext, Json extra = Json::object()) {
    Json answer = {{"status", 1}, {"productItems", std::move(items)}, {"hasNext", hasNext ? 1 : 0}};
    answer.update(extra);
    return answer;
}

struct ListObserver : LRVHookProductListObserver {
    int metadata = 0, list = 0;
    void hookProductListDidUpdateMetadata(LRVHookProductList&) override { ++metadata; }
    void hookProductListDidUpdateList(LRVHookProductList&) override { ++list; }
};

class LRVShopManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    // The key is empty for a notification that names no product.
    std::vector<std::pair<std::string, std::string>> posted;  // name, product key

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
        for (const char* name :
             {kLRVShopDidAddHookProductNotification, kLRVShopDidUpdateHookProductNotification,
              kLRVShopDidDeleteHookProductNotification,
              kLRVShopDidReloadHookProductsNotification}) {
            // All four names are registered under this fixture, so a single removeObserver call
            // takes them off again.
            foundation::NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const foundation::Notification& n) {
                    posted.emplace_back(
                        n.name, n.userInfo.value(kLRVShopUserInfoKeyProduct, std::string()));
                });
        }
    }

    void TearDown() override {
        // The callbacks write into this object, so they have to be gone before the fixture is torn
        // down.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        testsupport::Fixture::TearDown();
    }

    // Serves the pages in order (page n is pages[n - 1]).
    void serve(std::vector<Json> pages) {
        // The handler keeps its own copy of the pages, because it is called long after serve() has
        // returned. A later serve() replaces it.
        service.route("GET", kPages, [pages](const testsupport::RecordedRequest& request) {
            // The page number is the last part of the path: a path ending in "/2" gives 2 and so
            // pages[1].
            std::size_t n = std::stoul(request.path.substr(request.path.rfind('/') + 1));
            // A page that was not supplied is answered with an error. Tests use this to make a
            // reload fail part way, by promising a next page that is not there.
            if (n < 1 || n > pages.size())
                return CannedResponse::json({{"status", 0}}, 500);
            return CannedResponse::json(pages[n - 1]);
        });
    }

    // Returns the error, or nothing on success, so EXPECT_FALSE(reload(list)) reads as "the reload
    // went well".
    std::optional<foundation::Error> reload(const std::shared_ptr<LRVHookProductList>& list) {
        bool done = false;
        std::optional<foundation::Error> failed;
        PointsPortAdapters::make().products->reload(
            list, [&] { done = true; },
            [&](const foundation::Error& error) {
                failed = error;
                done = true;
            });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return failed;
    }

    int count(const char* name) {
        int n = 0;
        for (const auto& [posted_name, key] : posted)
            n += posted_name == name;
        return n;
    }

    // Goes by index, so the result has the order in which the list presents its products.
    std::vector<std::string> shownIDs(const LRVHookProductList& list) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < list.numberOfProducts(); ++i)
            ids.push_back(list.productAtIndex(i)->productID());
        return ids;
    }
};

TEST_F(LRVShopManagerTest, ReloadsEveryPageAndSortsTheList) {
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    auto observer = std::make_shared<ListObserver>();
    list->addObserver(observer);
    // The second page holds two broken items, a bare number and an item whose ID is not text; both
    // are passed over without failing the reload. The third page is empty and ends the paging.
    // Sorting by sortNo puts "c" (0) before "a" (1) and "b" (2), across the page borders.
    serve({page({product("b", 2), product("a", 1)}, true,
                {{"point", 120}, {"pointExpireLimit", 1767225601}}),
           page({product("c", 0), 5, {{"productId", 3}}}, true), page(Json::array(), false)});
    EXPECT_FALSE(reload(list));
    std::vector<std::string> pages;
    for (const auto& request : service.requests())
        pages.push_back(request.path.substr(request.path.rfind('/') + 1));
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(shownIDs(*list), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(count(kLRVShopDidAddHookProductNotification), 3);
    // One per page that changed something, and one at the end.
    EXPECT_EQ(count(kLRVShopDidReloadHookProductsNotification), 3);
    EXPECT_EQ(list->badgeCount(), 3);
    EXPECT_GE(observer->list, 1);
    // The balance came with the first page alone; the later pages carry none and must not clear
    // it.
    EXPECT_EQ(LRVRewardTransactionManager::rewardPoint(), 120);
    EXPECT_EQ(LRVShopManager::sharedInstance().allCachedProducts().size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(LRVShopManager::archivePath()));
}

TEST_F(LRVShopManagerTest, UnchangedReloadPostsOnlyTheFinalNotification) {
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    serve({page({product("a", 1)}, false)});
    EXPECT_FALSE(reload(list));
    // Drops what the first reload posted, so that the comparison covers the second one alone.
    posted.clear();
    EXPECT_FALSE(reload(list));
    EXPECT_EQ(posted, (std::vector<std::pair<std::string, std::string>>{
                          {kLRVShopDidReloadHookProductsNotification, ""}}));
}

TEST_F(LRVShopManagerTest, VanishedProductsAreDeletedAndAPartWayFailureDeletesNothing) {
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    serve({page({product("a", 1), product("b", 2), product("c", 3), product("d", 4)}, false)});
    EXPECT_FALSE(reload(list));

    // The second page fails: nothing is deleted and nothing saved.
    std::filesystem::remove(LRVShopManager::archivePath());
    // Page one promises another page, and the request for page two gets the error answer from
    // serve().
    serve({page({product("a", 1)}, true)});
    EXPECT_TRUE(reload(list));
    // "b", "c" and "d" had not been seen when the reload failed, yet all four stay. A product can
    // be judged as gone just when the last page is in.
    EXPECT_EQ(list->numberOfProducts(), 4u);
    // The archive was removed beforehand, so a file here would mean that the failed reload had
    // saved.
    EXPECT_FALSE(std::filesystem::exists(LRVShopManager::archivePath()));

    posted.clear();
    // A complete reload with "a" and "d" is what removes "b" and "c": two delete notifications,
    // and two products left in the manager's cache as well as in the list.
    serve({page({product("a", 1), product("d", 4)}, false)});
    EXPECT_FALSE(reload(list));
    EXPECT_EQ(shownIDs(*list), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(count(kLRVShopDidDeleteHookProductNotification), 2);
    EXPECT_EQ(LRVShopManager::sharedInstance().allCachedProducts().size(), 2u);
}

TEST_F(LRVShopManagerTest, AnswerWithoutAProductListFails) {
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    // Null, text and an object are all present but are not arrays. Taking them for an empty list
    // would delete every product of the seller, so each must fail with code 400.
    for (const Json& items : {Json(nullptr), Json("x"), Json::object()}) {
        serve({{{"status", 1}, {"productItems", items}}});
        auto error = reload(list);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, 400);
    }
}

TEST_F(LRVShopManagerTest, DeviceOnlyUsersReloadWithoutAToken) {
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    // Without a token the request goes to a path of its own that has no place for one, so serve()
    // cannot be used here.
    service.route("GET", "/service/ridds/getProductList/v2r/9/*",
                  CannedResponse::json(page({product("a", 1)}, false)));
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    EXPECT_FALSE(reload(list));
    EXPECT_EQ(list->numberOfProducts(), 1u);
}

TEST_F(LRVShopManagerTest, OneLiveListPerSeller) {
    // Zero and negative numbers are no sellers, and the answer is an empty pointer that callers
    // have to expect.
    EXPECT_FALSE(LRVShopManager::productListForSellerSNSIdentifier(0));
    EXPECT_FALSE(LRVShopManager::productListForSellerSNSIdentifier(-2));
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    EXPECT_EQ(LRVShopManager::productListForSellerSNSIdentifier(9), list);
    // The manager must not keep the list alive: once the test lets go of its pointer, the weak one
    // expires. Asking for the same seller afterwards gives a new list.
    std::weak_ptr<LRVHookProductList> weak = list;
    list.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(LRVShopManager::productListForSellerSNSIdentifier(9));
}

TEST_F(LRVShopManagerTest, ViewingClearsTheBadgeAndSavesOnlyWhenSomethingWasMarked) {
    auto& defaults = LRVApplicationMetadata::sharedInstance().userDefaults();
    // Badges are stored under the seller's number as text. The entry for seller 3 is there to show
    // that a reload for seller 9 adds its own 2 and leaves the others alone.
    defaults.setValue(Json{{"3", 1}}, "badges");
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    serve({page({product("a", 1), product("b", 2)}, false)});
    EXPECT_FALSE(reload(list));
    EXPECT_EQ(defaults.badges(), (Json{{"3", 1}, {"9", 2}}));

    posted.clear();
    // One of two new products is viewed, so the badge goes from 2 to 1 and one reload notification
    // is posted.
    LRVShopManager::markProductsAsViewed({list->productAtIndex(0)});
    EXPECT_EQ(list->badgeCount(), 1);
    EXPECT_EQ(count(kLRVShopDidReloadHookProductsNotification), 1);
    // The same product again: nothing is newly marked, so the notification count must stay at 1.
    LRVShopManager::markProductsAsViewed({list->productAtIndex(0)});
    EXPECT_EQ(count(kLRVShopDidReloadHookProductsNotification), 1);

    // A negative count is raised to 0.
    list->setBadgeCount(-4);
    EXPECT_EQ(list->badgeCount(), 0);
}

TEST_F(LRVShopManagerTest, ArchiveRestoresTheProductsAndAnUnreadableOneGivesAnEmptyManager) {
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    serve({page({product("a", 1)}, false)});
    EXPECT_FALSE(reload(list));
    // The list and the shared table are emptied first, so that the product found below can have
    // come from the file alone.
    list.reset();
    LRVHookProduct::sharedProductsTable().clear();
    auto restored = LRVShopManager::loadArchive();
    ASSERT_EQ(restored->allCachedProducts().size(), 1u);
    // Loading also puts the products back into the shared table: both lookups must give the same
    // object, not two copies of it.
    EXPECT_EQ(LRVHookProduct::cachedProductWithID("a", 9), *restored->allCachedProducts().begin());

    // Overwrites the whole file with text that cannot be read. Loading still returns a manager, so
    // callers need not handle a null one.
    std::ofstream(LRVShopManager::archivePath(), std::ios::trunc) << "not an archive";
    EXPECT_TRUE(LRVShopManager::loadArchive()->allCachedProducts().empty());
}

TEST_F(LRVShopManagerTest, SubscribeAddsTheMemberAndRecordsTheSeller) {
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    serve({page({product("a", 1)}, false)});
    EXPECT_FALSE(reload(list));
    auto item = list->productAtIndex(0);
    // Added after the reload, so the one list update counted below comes from the subscription.
    auto observer = std::make_shared<ListObserver>();
    list->addObserver(observer);
    service.route("POST", "/service/ridds/subscribe/v1", CannedResponse::json({{"status", 1}}));
    bool done = false;
    PointsPortAdapters::make().products->subscribe(
        item, [&] { done = true; }, nullptr);
    EXPECT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(item->isUserSubscribed(5));
    EXPECT_EQ(observer->list, 1);
    EXPECT_EQ(service.lastRequest()->formValue("productId"), "a");
    EXPECT_TRUE(std::filesystem::exists(LRVShopManager::archivePath()));

    // Already subscribed: nothing to save.
    std::filesystem::remove(LRVShopManager::archivePath());
    done = false;
    // The success callback still runs for a repeated subscription; the archive that was just
    // removed must not come back.
    PointsPortAdapters::make().products->subscribe(
        item, [&] { done = true; }, nullptr);
    EXPECT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(std::filesystem::exists(LRVShopManager::archivePath()));
}

TEST_F(LRVShopManagerTest, QuestionnaireProductsAreListedButNotCountedInTheBadge) {
    // A listed questionnaire product is made and shown, so that a member can apply for it;
    // one the service no longer lists goes like any other.
    auto& defaults = LRVApplicationMetadata::sharedInstance().userDefaults();
    defaults.setValue(Json::object(), "badges");
    auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
    // Type 0 makes "q" a questionnaire product. It is sorted like the others, by sortNo: "a" (1),
    // then "q" (3).
    serve({page({product("q", 3, 0), product("a", 1)}, false)});
    EXPECT_FALSE(reload(list));
    EXPECT_EQ(shownIDs(*list), (std::vector<std::string>{"a", "q"}));

    posted.clear();
    // "q" is no longer listed and "z" is new, so one reload covers both the deletion and the
    // making of a questionnaire product.
    serve({page({product("a", 1), product("z", 2, 0)}, false)});
    EXPECT_FALSE(reload(list));
    auto made = LRVHookProduct::cachedProductWithID("z", 9);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isHookProduct());
    EXPECT_EQ(shownIDs(*list), (std::vector<std::string>{"a", "z"}));
    EXPECT_EQ(list->indexOfProduct(made), 1u);
    EXPECT_EQ(count(kLRVShopDidDeleteHookProductNotification), 1);
    EXPECT_EQ(list->badgeCount(), 1) << "the questionnaire product is no news";
    // Seller 9 shows two products but the stored badge is 1, for "a" alone. The badges were
    // emptied at the start so that the whole map can be compared.
    EXPECT_EQ(defaults.badges(), (Json{{"9", 1}}));
}

TEST_F(LRVShopManagerTest, TokenAddressMustBeText) {
    auto item = LRVHookProduct::productWithID("a", 9, product("a", 1));
    // An empty token means that the request is expected to fail, with code 400.
    struct Case {
        Json answer;
        std::optional<std::string> token;
    };
    // Just the first answer holds usable text. Blanks, a number and a missing field all count as
    // no address, although the service reported success.
    for (const Case& c :
         {Case{{{"status", 1}, {"tokenEmail", "t1@mail.example"}}, "t1@mail.example"},
          Case{{{"status", 1}, {"tokenEmail", "  "}}, std::nullopt},
          Case{{{"status", 1}, {"tokenEmail", 12}}, std::nullopt},
          Case{{{"status", 1}}, std::nullopt}}) {
        service.route("POST", "/service/ridds/generateEmail/v1", CannedResponse::json(c.answer));
        std::optional<std::string> token;
        std::optional<long> code;
        PointsPortAdapters::make().products->requestEmailToken(
            item, [&](const std::string& t) { token = t; },
            [&](const foundation::Error& e) { code = e.code; });
        // Exactly one of the two is expected to be set; waiting for either keeps a wrong ending
        // from running into the time limit.
        EXPECT_TRUE(runUntil([&] { return token || code; }));
        EXPECT_EQ(token, c.token) << c.answer;
        if (!c.token) {
            EXPECT_EQ(code, 400);
        }
    }
    // The last request belongs to the last case, but the form fields depend on the product and the
    // locale, not on the answer.
    auto request = *service.lastRequest();
    EXPECT_EQ(request.formValue("shopUserIdentifier"), "9");
    EXPECT_EQ(request.formValue("locale"), "en");
}

}  // namespace
