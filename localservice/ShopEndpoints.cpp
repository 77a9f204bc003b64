/*
 * Offers the same fixed products for each member as seller: lists them, spends points on them,
 * hands out the bought archive, takes questionnaire applications and shows the applicant
 * guidelines. The products themselves are not stored: an identifier is split into a seller and an
 * entry of kKinds, and shop_states holds what a member did with it. The POST handlers
 * authenticate, resolve the product and check it before they write. Both spending requests share
 * one lambda and run it inside a transaction. Bought wallpapers are answered as a signed address,
 * which the download route checks against the same message and the stored purchase.
 */
#include "ShopEndpoints.h"

#include <array>
#include <optional>
#include <string>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "WallpaperEndpoints.h"
#include "WorldPage.h"
#include "ZipWriter.h"
#include "platform/foundation/Text.h"
#include "platform/kits/RandomToken.h"

namespace localservice {
namespace {

// One product of every shop; its identifier is "<seller>-<kind>".
struct ProductKind {
    // The part of an identifier after its first dash. It must be unique in kKinds and stay
    // unchanged, since shop_states rows and signed addresses carry it.
    const char* kind;
    // Chooses the flow: 1 is entered with points, 4 and 6 are bought, 0 is applied for with a
    // questionnaire.
    int type;
    // The price in points, taken per purchase or per lottery entry.
    int requirePoint;
    int sortNo;
    int requireEmail;
    const char* english;
    const char* japanese;
};

constexpr std::array<ProductKind, 4> kKinds = {{
    {"lottery", 1, 100, 1, 0, "Signed photo lottery", "サイン入り写真の抽選"},
    {"wallpaper", 4, 50, 2, 0, "Summer wallpapers", "夏の壁紙"},
    {"filter", 6, 200, 3, 0, "Shop filter", "ショップのフィルター"},
    {"questionnaire", 0, 0, 4, 1, "Shop newsletter", "ショップのお知らせ"},
}};
// The product list names this incentive for filters and the purchase records it for the buyer, so
// both must use the same value.
constexpr int kRewardFilterIncentive = 10001;

struct Product {
    std::int64_t seller;
    // Points into kKinds, which lives as long as the program, so copies of a Product stay valid.
    const ProductKind* kind;
    std::string identifier;
};

// Splits at the first dash: "12-filter" gives seller 12 and kind "filter". A missing dash, an
// empty or non-numeric seller, an unknown kind or a seller who is no member gives nullopt.
std::optional<Product> productOf(ServiceWorld& world, const std::string& identifier) {
    auto dash = identifier.find('-');
    if (dash == std::string::npos || dash == 0)
        return std::nullopt;
    std::int64_t seller = 0;
    for (char c : identifier.substr(0, dash)) {
        // The limit is tested before the multiplication, so the largest seller that can result is
        // 10000000009, well inside 64 bits; one more digit is refused.
        if (c < '0' || c > '9' || seller > 1000000000)
            return std::nullopt;
        seller = seller * 10 + (c - '0');
    }
    std::string kind = identifier.substr(dash + 1);
    for (const auto& k : kKinds) {
        // The kind is compared first, so the member is looked up only after a match.
        if (kind == k.kind && world.memberExists(seller))
            return Product{seller, &k, identifier};
    }
    return std::nullopt;
}

// Turns every nullopt into the same not-found error, so a malformed identifier and an unknown
// seller look alike to the caller.
Product requireProduct(ServiceWorld& world, const std::string& identifier) {
    auto product = productOf(world, identifier);
    if (!product)
        throw ServiceError(ServiceError::kNotFound, "no such product");
    return *product;
}

struct State {
    bool purchased = false;
    std::int64_t entries = 0;
    bool subscribed = false;
};

// A member without a row for the product gets the defaults: not purchased, 0 entries, not
// subscribed.
State stateOf(ServiceWorld& world, std::int64_t member, const std::string& product) {
    State state;
    world.db().run(
        "SELECT purchased, entries, subscribed FROM shop_states WHERE member_id = ? AND "
        "product_id = ?",
        {member, product}, [&](const SqlRow& row) {
            state.purchased = row.integer(0) != 0;
            state.entries = row.integer(1);
            state.subscribed = row.integer(2) != 0;
        });
    return state;
}

// Must run before an UPDATE of shop_states, which would otherwise match no row for a first-time
// member and lose the change without an error.
void ensureState(ServiceWorld& world, std::int64_t member, const std::string& product) {
    world.db().run("INSERT OR IGNORE INTO shop_states(member_id, product_id) VALUES(?, ?)",
                   {member, product});
}

std::int64_t pointsOf(ServiceWorld& world, std::int64_t member) {
    return world.db().integer("SELECT points FROM members WHERE id = ?", {member}).value_or(0);
}

// What a buyer's contents address is signed with: the address holds no secret of the
// member's, and another member cannot make one for themselves.
std::string contentsMessage(const std::string& product, std::int64_t member) {
    // Signing and checking both build their text here: product 12-wallpaper and member 7 give
    // "shop-contents 12-wallpaper 7". Changing the wording invalidates addresses already handed
    // out.
    return "shop-contents " + product + " " + std::to_string(member);
}

// The member's number also stands in the query, because the download route needs it to rebuild the
// signed message.
std::string contentsURL(ServiceWorld& world, const Product& product, std::int64_t member) {
    return world.baseURL() + "/shop-contents/" + product.identifier +
           "/summer.zip?member=" + std::to_string(member) +
           "&proof=" + world.standIn().sign(contentsMessage(product.identifier, member));
}

Json itemJSON(ServiceWorld& world, const Product& product, std::optional<std::int64_t> member,
              bool japanese) {
    // Without a member the defaults apply, so a reader without a token sees nothing bought and no
    // entries.
    State state = member ? stateOf(world, *member, product.identifier) : State{};
    const ProductKind& k = *product.kind;
    std::string image =
        world.baseURL() + "/wallpaper-pictures/g" + std::to_string(k.sortNo) + ".jpg";
    // Two different records look alike here: subscribeStatus and subscribeCount come from lottery
    // entries, while subscribe tells of the questionnaire application.
    return {{"productId", product.identifier},
            {"productType", k.type},
            {"name", japanese ? k.japanese : k.english},
            {"description", japanese ? "ローカルの世界のショップの商品です。"
                                     : "A product of a shop of the local world."},
            {"tagline", japanese ? "期間限定" : "For a limited time"},
            {"image", image},
            {"imageThumbnail", image},
            {"startDate", "2024-01-01T00:00:00Z"},
            {"endDate", "2099-12-31T00:00:00Z"},
            {"sortNo", k.sortNo},
            {"requirePoint", k.requirePoint},
            {"requireAppVersion", "1.0"},
            {"requireEmailStatus", k.requireEmail},
            {"requireQuestionnaireStatus", k.type == 0 ? 1 : 0},
            {"filterIncentiveIdentifier", k.type == 6 ? kRewardFilterIncentive : 0},
            {"purchaseStatus", state.purchased ? 1 : 0},
            {"subscribeStatus", state.entries > 0 ? 1 : 0},
            {"subscribeCount", state.entries},
            {"subscribe", state.subscribed ? 1 : 0}};
}

void installProductLists(Router& router, ServiceWorld& world) {
    auto products = [&world](ServiceRequest& request) {
        std::optional<std::int64_t> member;
        Json answer = Json::object();
        // One handler serves both paths. The v2r path captures no token, so its answer has neither
        // point nor pointExpireLimit.
        if (request.captures.count("token")) {
            member = world.authenticate(request);
            answer["point"] = pointsOf(world, *member);
            // Always 31,536,000 seconds (365 days) after the request, so the limit moves on with
            // each call.
            answer["pointExpireLimit"] = static_cast<std::int64_t>(world.now()) + 365 * 24 * 3600;
        }
        std::int64_t seller = request.integer("seller");
        std::int64_t page = request.integer("page");
        // A prefix test: "ja" and "ja-JP" both choose Japanese, anything else English.
        bool japanese = request.text("language").rfind("ja", 0) == 0;
        Json items = Json::array();
        // The whole list fits on page 1. Another page or an unknown seller gets an empty list, not
        // an error.
        if (page == 1 && world.memberExists(seller)) {
            for (const auto& k : kKinds) {
                Product product{seller, &k, std::to_string(seller) + "-" + k.kind};
                items.push_back(itemJSON(world, product, member, japanese));
            }
        }
        answer["productItems"] = items;
        answer["hasNext"] = 0;
        return answer;
    };
    router.json("GET", "/ridds/getProductList/v2/:token/:seller/:language/:page", Access::Member,
                products);
    router.json("GET", "/ridds/getProductList/v2r/:seller/:language/:page", Access::None, products);
}

void installSpending(Router& router, ServiceWorld& world) {
    router.json(
        "GET", "/rewards/checkState/v1/:token/:product", Access::Member,
        [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            Product product = requireProduct(world, request.text("product"));
            State state = stateOf(world, member, product.identifier);
            std::int64_t points = pointsOf(world, member);
            bool shortage = points < product.kind->requirePoint;
            Json answer = {{"point", points}, {"requiredPoint", product.kind->requirePoint}};
            // A purchase outranks a shortage: a member who bought the wallpapers for 50 points and
            // has 40 left still gets 1, not 2.
            answer["purchaseStatus"] = state.purchased ? 1 : (shortage ? 2 : 0);
            // Here the shortage comes first, since a lottery can be entered again: one earlier
            // entry and 40 points against a price of 100 give 2.
            answer["subscribeStatus"] = shortage ? 2 : (state.entries > 0 ? 1 : 0);
            if (state.purchased && product.kind->type == 4)
                answer["contentsUrl"] = contentsURL(world, product, member);
            return answer;
        });
    // Spends the product's points; the answer's numbers of both spending requests. The
    // balance rule is in the statement (and the schema refuses a negative balance), and
    // each spending request runs as one write transaction, so that requests arriving
    // together spend the points once.
    auto spend = [&world](std::int64_t member, const Product& product) {
        // Read in the caller's transaction, ahead of the UPDATE, so that before - price is the
        // balance left: 120 points and a price of 50 answer 120, 50 and 70.
        std::int64_t before = pointsOf(world, member);
        std::int64_t price = product.kind->requirePoint;
        // No changed row means the points do not reach the price; nothing was taken, and the empty
        // result makes the caller answer status 2.
        if (world.db().run("UPDATE members SET points = points - ?1 WHERE id = ?2 AND points >= ?1",
                           {price, member}) == 0)
            return std::optional<Json>();
        ensureState(world, member, product.identifier);
        return std::optional<Json>(
            Json{{"previousPoint", before}, {"consumedPoint", price}, {"point", before - price}});
    };
    router.json(
        "POST", "/rewards/purchase/v1", Access::Member, [&world, spend](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            (void)request.text("uuid");
            Product product = requireProduct(world, request.text("productId"));
            if (product.kind->type != 4 && product.kind->type != 6)
                throw ServiceError(ServiceError::kBadRequest, "the product is not bought");
            Json result;
            world.db().transaction([&] {
                // Tested inside the transaction and before spending, so a repeated request answers
                // status 1 with the current balance and costs nothing more.
                if (stateOf(world, member, product.identifier).purchased) {
                    result = Json{{"purchaseStatus", 1}, {"point", pointsOf(world, member)}};
                    return;
                }
                auto answer = spend(member, product);
                if (!answer) {
                    result = Json{{"purchaseStatus", 2}, {"point", pointsOf(world, member)}};
                    return;
                }
                world.db().run(
                    "UPDATE shop_states SET purchased = 1 WHERE member_id = ? AND product_id = ?",
                    {member, product.identifier});
                // A filter is delivered as an incentive row, wallpapers as the contents address
                // below.
                if (product.kind->type == 6)
                    world.db().run(
                        "INSERT OR IGNORE INTO incentives(member_id, incentive_id, created) "
                        "VALUES(?, "
                        "?, ?)",
                        {member, std::int64_t(kRewardFilterIncentive), world.now()});
                (*answer)["purchaseStatus"] = 1;
                if (product.kind->type == 4)
                    (*answer)["contentsUrl"] = contentsURL(world, product, member);
                result = std::move(*answer);
            });
            return result;
        });
    router.json(
        "POST", "/rewards/subscribe/v1", Access::Member, [&world, spend](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            (void)request.text("uuid");
            Product product = requireProduct(world, request.text("productId"));
            // Each request takes one price and adds one entry, so another count is refused instead
            // of being cut down to one.
            if (product.kind->type != 1 || request.integer("subscribeCount") != 1)
                throw ServiceError(ServiceError::kBadRequest, "one lottery entry at a time");
            Json result;
            world.db().transaction([&] {
                // Only the balance limits the entries: 250 points at a price of 100 allow two,
                // leave 50, and the third request answers subscribeStatus 2.
                auto answer = spend(member, product);
                if (!answer) {
                    result = Json{{"subscribeStatus", 2}, {"point", pointsOf(world, member)}};
                    return;
                }
                // The count is read back after this statement in the same transaction, so
                // subscribeCount includes the new entry.
                world.db().run(
                    "UPDATE shop_states SET entries = entries + 1 WHERE member_id = ? AND "
                    "product_id "
                    "= ?",
                    {member, product.identifier});
                (*answer)["subscribeStatus"] = 1;
                (*answer)["subscribeCount"] = stateOf(world, member, product.identifier).entries;
                result = std::move(*answer);
            });
            return result;
        });
    router.add(
        "GET", "/shop-contents/:product/summer.zip", Access::None,
        [&world](ServiceRequest& request) {
            Product product = requireProduct(world, request.text("product"));
            if (product.kind->type != 4)
                throw ServiceError(ServiceError::kNotFound, "no contents");
            // Paid contents go only to the member who bought them, through the address the
            // purchase answered.
            const std::int64_t member = request.integer("member", 0);
            // The proof is checked first, and the purchase is looked up only if it holds. As the
            // signed text names the member, changing member=7 to member=8 makes the proof fail.
            if (!world.standIn().verifies(contentsMessage(product.identifier, member),
                                          request.text("proof", "")) ||
                !stateOf(world, member, product.identifier).purchased)
                throw ServiceError(ServiceError::kNotAllowed, "the contents were not bought", 403);
            ZipWriter zip;
            // The seller shifts the picture numbers: seller 12 gives 12 % 7 = 5 and so pictures 6,
            // 7 and 8. The numbers stay within 1 to 9, and the same shop gets the same three each
            // time.
            for (int n = 1; n <= 3; ++n)
                zip.add("summer/wallpaper" + std::to_string(n) + ".jpg",
                        WallpaperEndpoints::drawnPicture(int(product.seller % 7) + n, 640, 1136));
            return ServiceAnswer::raw(zip.finish(), "application/zip");
        },
        Reach::OwnProof);
}

void installQuestionnaireProducts(Router& router, ServiceWorld& world) {
    router.json("POST", "/ridds/subscribe/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        Product product = requireProduct(world, request.text("productId"));
        if (product.kind->type != 0)
            throw ServiceError(ServiceError::kBadRequest, "not a questionnaire product");
        ensureState(world, member, product.identifier);
        // Sets a flag instead of counting, so applying again changes nothing. No points are
        // involved.
        world.db().run(
            "UPDATE shop_states SET subscribed = 1 WHERE member_id = ? AND product_id = ?",
            {member, product.identifier});
        return Json::object();
    });
    router.json(
        "POST", "/ridds/generateEmail/v1", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            (void)request.text("locale");
            Product product = requireProduct(world, request.text("productId"));
            // The identifier already contains the seller, and the separately sent shop must agree:
            // 12-questionnaire goes only with shop 12.
            if (product.seller != request.integer("shopUserIdentifier"))
                throw ServiceError(ServiceError::kBadRequest, "the product is of another shop");
            // Drawn anew for each call. The stored row, not the address text, ties the address to
            // the member and the product.
            std::string token = kits::RandomToken::hex(16);
            std::string address = "apply-" + token + "@mail.lirvane.test";
            world.db().run(
                "INSERT INTO shop_mail_addresses(address, member_id, product_id, created) "
                "VALUES(?, ?, ?, ?)",
                {address, member, product.identifier, world.now()});
            return Json{{"tokenEmail", address}};
        });
}

// The rules of applying for a shop's lottery and questionnaire products, in the language the
// application asks for ("?locale=ja"; English otherwise).
std::string guidelines(const std::string& shop, bool japanese) {
    // The shop's name is a member's display name, so it is escaped here; markup in it would
    // otherwise become part of the page.
    const std::string name = "<p><b>" + foundation::text::xmlEscaped(shop) + "</b></p>";
    if (japanese)
        return "<h2>応募要項</h2>" + name +
               "<h3>抽選</h3><p>1 回の応募に、商品に表示されたポイントを使います。ポイントの"
               "ある限り何度でも応募でき、応募するごとに当選の機会が増えます。当選者は商品の"
               "期間が終わると抽選で決まり、ニュースでお知らせします。</p>"
               "<h3>アンケートの商品</h3><p>アンケートに答え、メールアドレスを確かめると応募"
               "できます。応募は 1 人 1 回です。</p>"
               "<h3>ポイント</h3><p>応募に使ったポイントは、当選してもしなくても戻りません。"
               "</p><p>このショップはこのマシンのローカルの世界のものです。何も送られず、賞品"
               "も届きません。</p>";
    return "<h2>Applicant guidelines</h2>" + name +
           "<h3>Lotteries</h3><p>Each entry costs the points the product shows. You may enter "
           "as often as your points allow; every entry is one more chance. The winners are "
           "drawn when the product's period ends and told in the news.</p>"
           "<h3>Products for your answers</h3><p>Answer the questionnaire and confirm your "
           "e-mail address to apply. One application per member.</p>"
           "<h3>Points</h3><p>Points spent on an entry are not given back, whether you win or "
           "not.</p><p>This shop belongs to the local world of this machine: nothing is sent "
           "and no prize is delivered.</p>";
}

void installGuidelines(Router& router, ServiceWorld& world) {
    // Where the sellers' "shopPremiumsUrl" leads (ServiceWorld::premiumsURL): the shop's
    // applicant guidelines, a help page, anyone's.
    router.add(
        "GET", "/shops/:seller/premiums", Access::None,
        [&world](ServiceRequest& request) {
            const auto seller = ServiceRequest::parseInteger(request.text("seller"));
            std::optional<std::string> shop;
            // Text that is no number leaves shop empty and ends in the same 404 page as an unknown
            // member or one who is not a seller.
            if (seller)
                shop = world.db().text(
                    "SELECT display_name FROM members WHERE id = ? AND "
                    "user_type = ?",
                    {*seller, ServiceWorld::kSellerType});
            if (!shop)
                return WorldPage::answer("Not found", "<p>No such shop.</p>", 404);
            const bool japanese = request.text("locale", "").rfind("ja", 0) == 0;
            return WorldPage::answer(japanese ? "応募要項" : "Applicant guidelines",
                                     guidelines(*shop, japanese));
        },
        Reach::Anyone);
}

}  // namespace

// The handlers keep a reference to world, so it must outlive the router's use of them.
void ShopEndpoints::install(Router& router, ServiceWorld& world) {
    installProductLists(router, world);
    installSpending(router, world);
    installQuestionnaireProducts(router, world);
    installGuidelines(router, world);
}

}  // namespace localservice
