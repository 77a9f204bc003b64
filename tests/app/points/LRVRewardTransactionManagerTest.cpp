#include <gtest/gtest.h>

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVPointItemListManager.h"
#include "app/points/LRVRewardPointView.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/LRVShopManager.h"
#include "app/points/PointsPorts.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/shell/PointsPortAdapters.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Label.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;
using Manager = LRVRewardTransactionManager;
using Number = std::optional<double>;

// Keeps every reported pair in order of arrival, so a test can check how many calls came as well
// as the previous value each one carried.
struct PointObserver : LRVRewardTransactionManagerObserver {
    std::vector<std::pair<Number, Number>> points;
    void rewardTransactionDidChangePoint(Number point, Number previous) override {
        points.emplace_back(point, previous);
    }
};

// Overrides the date callback alone, so point changes reach this observer without leaving a trace
// in dates.
struct DateObserver : LRVRewardTransactionManagerObserver {
    std::vector<std::optional<double>> dates;
    void rewardTransactionDidChangePointLimitDate(std::optional<double> date) override {
        dates.push_back(date);
    }
};

// One record for all three endings, so which fields hold something depends on kind. A shortage
// puts the required points into consumed and the current balance into point; a failure fills in
// just the error. purchased stays -1 unless the transaction is done, which keeps it apart from the
// real answers 0 and 1.
struct Outcome {
    std::string kind;  // "done", "shortage", "failed"
    Number previous, consumed, point, subscribeCount;
    int purchased = -1;
    std::optional<foundation::Error> error;
};

class LRVRewardTransactionManagerTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    void SetUp() override {
        testsupport::Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(5);
    }

    // The type picks the route a transaction takes: in these tests type 1 goes to subscribe, types
    // 4 and 6 go to purchase. The ID is built from the type, so product(4) is "p4" of seller 9.
    std::shared_ptr<LRVHookProduct> product(int type) {
        return LRVHookProduct::productWithID("p" + std::to_string(type), 9,
                                             {{"productType", type}});
    }

    // Sets the answer to the check that precedes every transaction. Calling it again replaces the
    // former answer, which lets one test walk through several states.
    void state(const Json& answer) {
        service.route("GET", "/service/rewards/checkState/v1/*", CannedResponse::json(answer));
    }

    // Starts the transaction with a buyer taken from the current session and waits until one of
    // the callbacks has run. The empty optional doubles as the "not answered yet" flag.
    Outcome transact(const std::shared_ptr<LRVHookProduct>& item) {
        std::optional<Outcome> outcome;
        Manager::startTransactionWithProduct(
            item, PointsPortAdapters::make().products->buyer(),
            [&](const auto&, Number previous, Number consumed, Number point, Number count,
                int purchased) {
                outcome =
                    Outcome{"done", previous, consumed, point, count, purchased, std::nullopt};
            },
            [&](Number point, Number required) {
                // The second argument is what the product costs, not what was spent; it is kept in
                // the consumed slot, so the shortage test reads 10 there.
                outcome = Outcome{"shortage", {}, required, point, {}, -1, std::nullopt};
            },
            [&](const foundation::Error& error) {
                outcome = Outcome{"failed", {}, {}, {}, {}, -1, error};
            });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }));
        // If no callback came, the wait above has already failed the test; the "none" record then
        // lets the caller's comparisons fail normally instead of reading an empty optional.
        return outcome.value_or(Outcome{"none", {}, {}, {}, {}, -1, std::nullopt});
    }
};

TEST_F(LRVRewardTransactionManagerTest, ObserversAreToldOnEverySet) {
    auto points = std::make_shared<PointObserver>();
    auto dates = std::make_shared<DateObserver>();
    Manager::addObserver(points);
    Manager::addObserver(dates);
    // The balance starts out empty, so this first set reports no previous value: the pair is {100,
    // none}. It is also the one call here that passes a limit date.
    Manager::setRewardPoint(100, 2000.0);
    // With no previous value given, the balance held so far takes its place. The balance does not
    // change, yet observers are still told: {100, 100}.
    Manager::setRewardPointWithPrevious(100, std::nullopt);
    // A previous value that is given wins over the held one: the manager holds 100 here, but
    // observers receive 120.
    Manager::setRewardPointWithPrevious(80, 120);
    EXPECT_EQ(points->points,
              (std::vector<std::pair<Number, Number>>{{100, std::nullopt}, {100, 100}, {80, 120}}));
    // Three sets give a single date, since setRewardPointWithPrevious does not report one.
    EXPECT_EQ(dates->dates, (std::vector<std::optional<double>>{2000.0}));
    EXPECT_EQ(Manager::rewardPoint(), 80);
    Manager::removeObserver(points);
    // This set comes after the removal, so the list of pairs must stay at three.
    Manager::setRewardPointWithPrevious(1, std::nullopt);
    EXPECT_EQ(points->points.size(), 3u);
}

TEST_F(LRVRewardTransactionManagerTest, LotteryEntrySendsOneAndSucceedsOnlyForStatusOne) {
    // In the check, a subscribeStatus of 1 means the entry may go ahead and the POST follows.
    state({{"status", 1}, {"subscribeStatus", 1}});
    // Numbers and numeric text are mixed on purpose: "1" must still count as success and "10" must
    // arrive as 10.
    service.route("POST", "/service/rewards/subscribe/v1",
                  CannedResponse::json({{"status", 1},
                                        {"subscribeStatus", "1"},
                                        {"subscribeCount", 3},
                                        {"previousPoint", 100},
                                        {"consumedPoint", "10"},
                                        {"point", 90}}));
    auto outcome = transact(product(1));
    EXPECT_EQ(outcome.kind, "done");
    EXPECT_EQ(outcome.point, 90);
    EXPECT_EQ(outcome.consumed, 10);
    EXPECT_EQ(outcome.subscribeCount, 3);
    // A lottery entry is no purchase, so the flag is 0 rather than the untouched -1.
    EXPECT_EQ(outcome.purchased, 0);
    EXPECT_EQ(Manager::rewardPoint(), 90);
    auto request = *service.lastRequest();
    EXPECT_EQ(request.formValue("subscribeCount"), "1");
    EXPECT_EQ(request.formValue("token"), "token-5");
    // The field is sent even though it is empty; a missing field would not compare equal to an
    // empty text.
    EXPECT_EQ(request.formValue("transactionId"), "");
    EXPECT_EQ(request.formValue("productId"), "p1");

    // The outer status of 1 is not enough: subscribeStatus 3 makes the entry fail, and its point
    // value of 5 is not applied, so the balance stays at 90.
    service.route("POST", "/service/rewards/subscribe/v1",
                  CannedResponse::json({{"status", 1}, {"subscribeStatus", 3}, {"point", 5}}));
    EXPECT_EQ(transact(product(1)).kind, "failed");
    EXPECT_EQ(Manager::rewardPoint(), 90);
}

TEST_F(LRVRewardTransactionManagerTest, PurchaseAppliesTheAnswerWhateverItsStatus) {
    // For a purchase, the check lets the transaction go on with a purchaseStatus of 0, whereas the
    // same 0 in the answer to the purchase itself is a failure.
    state({{"status", 1}, {"purchaseStatus", 0}});
    service.route("POST", "/service/rewards/purchase/v1",
                  CannedResponse::json({{"status", 1},
                                        {"purchaseStatus", 0},
                                        {"previousPoint", 50},
                                        {"point", 40},
                                        {"contentsUrl", "https://x/a.zip"}}));
    auto wallpaper = product(4);
    auto outcome = transact(wallpaper);
    // Unlike a lottery entry, a failed purchase still takes over the balance and the contents
    // address from the answer. The caller gets the failure callback although the balance has moved
    // to 40.
    EXPECT_EQ(outcome.kind, "failed");
    EXPECT_EQ(Manager::rewardPoint(), 40);
    EXPECT_EQ(wallpaper->contentsUrl(), "https://x/a.zip");
    // The entry count belongs to lottery entries; a purchase request leaves the field out
    // altogether.
    EXPECT_FALSE(service.lastRequest()->formValue("subscribeCount"));

    service.route("POST", "/service/rewards/purchase/v1",
                  CannedResponse::json({{"status", 1}, {"purchaseStatus", 1}, {"point", 30}}));
    // Answers the request that follows a successful purchase of a type 6 product, which the end of
    // this test waits for.
    service.route("GET", "/service/incentive/getAll/v2/*",
                  CannedResponse::json({{"status", 1}, {"incentiveFiltersInfo", Json::array()}}));
    outcome = transact(product(6));
    EXPECT_EQ(outcome.kind, "done");
    EXPECT_EQ(outcome.purchased, 1);
    // The answer has no subscribeCount, and the callback receives 0 for it, not an empty value.
    EXPECT_EQ(outcome.subscribeCount, 0);
    // The bought filter's unlock is asked for.
    EXPECT_TRUE(runUntil([&] {
        // The request may go out after the callback that ended the transaction, and other requests
        // are recorded too, so the whole record is searched again on each turn of the wait.
        for (const auto& request : service.requests()) {
            if (request.path == "/service/incentive/getAll/v2/token-5")
                return true;
        }
        return false;
    }));
}

TEST_F(LRVRewardTransactionManagerTest, ShortageAndClosedStatesSpendNothing) {
    // A purchaseStatus of 2 in the check reports a shortage: the member holds 3 points, sent as
    // text, and needs 10. Both numbers go to the shortage callback.
    state({{"status", 1}, {"purchaseStatus", 2}, {"point", "3"}, {"requiredPoint", 10}});
    auto outcome = transact(product(4));
    EXPECT_EQ(outcome.kind, "shortage");
    EXPECT_EQ(outcome.point, 3);
    EXPECT_EQ(outcome.consumed, 10);

    // In the check, 1 says that the member already has the product. In the answer to a purchase
    // the same value means success, so the two must not be read by the same rule.
    state({{"status", 1}, {"purchaseStatus", 1}});
    outcome = transact(product(4));
    EXPECT_EQ(outcome.kind, "failed");
    EXPECT_EQ(outcome.error->localizedDescription(),
              foundation::localizedString("REWARD_FAILED_PURCHASE_ALREADY_GET"));

    state({{"status", 1}, {"subscribeStatus", 4}});
    outcome = transact(product(1));
    EXPECT_EQ(outcome.error->localizedDescription(),
              foundation::localizedString("REWARD_FAILED_SUBSCRIBE_ALREADY_SUBSCRIBE"));
    // The record covers all three transactions above. With nothing but GET requests in it, each
    // one stopped at the check and no points could be spent.
    for (const auto& request : service.requests())
        EXPECT_EQ(request.method, "GET") << request.path;
}

TEST_F(LRVRewardTransactionManagerTest, MissingTokenFailsWithoutARequest) {
    // This edit leaves the account without a token, which both the check and the transaction need.
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevelToROMDeleteIDSInfo(true); });
    // Comparing with the count at this point keeps earlier requests out of the result; even the
    // state check must not be sent.
    std::size_t before = service.requests().size();
    EXPECT_EQ(transact(product(1)).kind, "failed");
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(LRVRewardTransactionManagerTest, FailedCheckIsFormatted) {
    // The body's status of 0 makes this a failed check. The test asks just that the error code
    // leads to some text for the user, not which one.
    service.route("GET", "/service/rewards/checkState/v1/*",
                  CannedResponse::json({{"status", 0}, {"error", {{"code", "err.018"}}}}));
    auto outcome = transact(product(1));
    EXPECT_EQ(outcome.kind, "failed");
    EXPECT_FALSE(outcome.error->localizedDescription().empty());
}

}  // namespace

// The balance is the member's: it ends with their session. A strip showing it goes back to "--"
// as soon as another member (or the device-only user) signs in, the shop the next member opens
// finds no balance until their own answer comes, and an answer to a request made in the earlier
// member's session never brings theirs back. A reset of the member's content leaves it.
TEST_F(LRVRewardTransactionManagerTest, TheBalanceEndsWithTheMembersSession) {
    // Change is what happens to the session, Then is the answer that arrives afterwards.
    // Then::Nothing checks the effect of the change alone.
    enum class Change { OtherMember, SignOut, ContentReset };
    enum class Then { Nothing, EarlierShopList, EarlierOffers, EarlierPurchase, NextShopList };
    const struct Case {
        const char* name;
        Change change;
        Then then;
        // The strip that showed 500 before the change, the balance the shop reads after.
        std::string expected;
    } cases[] = {
        {"another member signs in", Change::OtherMember, Then::Nothing, "strip --, balance none"},
        {"the member signs out", Change::SignOut, Then::Nothing, "strip --, balance none"},
        {"the earlier member's shop list answered after the change", Change::OtherMember,
         Then::EarlierShopList, "strip --, balance none"},
        {"the earlier member's point offers answered after the change", Change::OtherMember,
         Then::EarlierOffers, "strip --, balance none"},
        {"the earlier member's purchase answered after the change", Change::OtherMember,
         Then::EarlierPurchase, "strip --, balance none"},
        {"the next member's own shop list", Change::OtherMember, Then::NextShopList,
         "strip 80, balance 80"},
        {"the member's content is reset", Change::ContentReset, Then::Nothing,
         "strip 500, balance 500"},
    };
    // The answers to the shop list differ in their point value alone, so the balance seen at the
    // end tells which answer was applied.
    auto page = [](int point) {
        return CannedResponse::json({{"status", 1},
                                     {"productItems", Json::array()},
                                     {"hasNext", 0},
                                     {"point", point},
                                     {"pointExpireLimit", 1767225601}});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh state, which is why the member, the routes and the balance
        // are set up again below.
        startNextTest();
        service.clearRequests();
        accounttest::becomeMember(5);
        // The token in the path separates the two members: a 900 at the end would come from member
        // 5's answer, an 80 from member 6's own.
        service.route("GET", "/service/ridds/getProductList/v2/token-5/9/*", page(900));
        service.route("GET", "/service/ridds/getProductList/v2/token-6/9/*", page(80));
        state({{"status", 1}, {"purchaseStatus", 0}});
        // The late purchase would bring 300, a value no other answer in this test carries.
        service.route(
            "POST", "/service/rewards/purchase/v1",
            CannedResponse::json(
                {{"status", 1}, {"purchaseStatus", 1}, {"previousPoint", 500}, {"point", 300}}));
        auto strip =
            LRVRewardPointView::rewardPointViewFromNib(PointsPortAdapters::make().usageLog);
        Manager::setRewardPoint(500, 1.8e9);
        // The strip exists before the balance is set, so the 500 has to reach it as a change.
        // Without this check, a strip that had never left "--" would pass most of the cases.
        ASSERT_EQ(strip->pointLabel()->text(), std::optional<std::string>("500"));

        auto products = PointsPortAdapters::make().products;
        auto list = LRVShopManager::productListForSellerSNSIdentifier(9);
        bool listed = false;
        // Success and failure both end the wait, because a request overtaken by the change may end
        // either way; what counts is the balance afterwards.
        auto reload = [&] {
            products->reload(
                list, [&] { listed = true; }, [&](const foundation::Error&) { listed = true; });
        };
        service.route(
            "GET", "/service/rewards/getPointGrantItemList/v1/*",
            CannedResponse::json(
                {{"status", 1}, {"point", 700}, {"pointItems", Json::array()}, {"hasNext", 0}}));
        auto offers = LRVPointItemListManager::create(PointsPortAdapters::make().member,
                                                      PointsPortAdapters::make().system);
        bool offered = false;
        // Asked as member 5, before the change.
        const auto earlierBuyer = products->buyer();
        // Requests of the earlier member are started before the switch and waited for after it, so
        // their answers are handled under the new session.
        if (c.then == Then::EarlierShopList)
            reload();
        if (c.then == Then::EarlierOffers)
            offers->reloadPointItems([&] { offered = true; },
                                     [&](const foundation::Error&) { offered = true; });

        switch (c.change) {
            case Change::OtherMember:
                // The old session has to end before the next member signs in. The sign-out case
                // makes the same call and stops there.
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                accounttest::becomeMember(6);
                break;
            case Change::SignOut:
                ASSERT_TRUE(LRVAccountManager::setLevelToROMForced());
                break;
            case Change::ContentReset:
                // A content reset starts a session too, but for the same member, so the 500 must
                // survive it.
                LRVAccountManager::sharedInstance().beginMemberSessionAfterContentReset();
                break;
        }

        switch (c.then) {
            case Then::Nothing:
                break;
            case Then::EarlierShopList:
                ASSERT_TRUE(runUntil([&] { return listed; }));
                break;
            case Then::EarlierOffers:
                ASSERT_TRUE(runUntil([&] { return offered; }));
                // The callback alone does not prove that all work is over; waiting for quiet gives
                // a late balance change the chance to show.
                ASSERT_TRUE(runUntilQuiet());
                break;
            case Then::EarlierPurchase: {
                bool done = false;
                // Runs after the switch but with the buyer taken as member 5. The generic callback
                // accepts whatever arguments a finished transaction passes, since just the end
                // matters here.
                Manager::startTransactionWithProduct(
                    product(4), earlierBuyer, [&](auto&&...) { done = true; },
                    [&](Number, Number) { done = true; },
                    [&](const foundation::Error&) { done = true; });
                ASSERT_TRUE(runUntil([&] { return done; }));
                // The record was cleared at the start of the case, so two requests prove that the
                // transaction really ran. An empty balance would mean little if it had stopped
                // early.
                ASSERT_EQ(service.requests().size(), 2u) << "the check and the purchase";
                break;
            }
            case Then::NextShopList:
                // This reload is the first one of the case and is made as member 6, so it gets the
                // answer with 80 points.
                reload();
                ASSERT_TRUE(runUntil([&] { return listed; }));
                break;
        }
        const auto balance = Manager::rewardPoint();
        // Joining both readings shows the strip and the balance together when a case fails. A
        // strip without text gives an empty part, which matches no expected value.
        EXPECT_EQ("strip " + strip->pointLabel()->text().value_or("") + ", balance " +
                      (balance ? foundation::decimalText(*balance) : std::string("none")),
                  c.expected);
    }
}
