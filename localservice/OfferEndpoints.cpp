/*
 * Lets members earn points by offers and collect them once. The list gives each offer a signed
 * address: that of an ordinary offer leads to a page that marks it achieved, that of an
 * app-install offer to a store page that can write a desktop entry. Collecting then adds the
 * points and marks the offer as got. What ties these requests together is the member's row for the
 * offer in "offer_states", where a missing row stands for the starting status. Pages opened in the
 * browser rely on a signature or a ticket instead of the member's token.
 */
#include "OfferEndpoints.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "WorldPage.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/RandomToken.h"

namespace localservice {

namespace {

// One entry of the fixed table below. An offer with an appStoreId must have a urlScheme too, since
// installing builds a string from it; a null appStoreId is what marks the ordinary offers
// throughout.
struct Offer {
    // Stored in "offer_states" and part of the signed texts and addresses, so renaming one cuts it
    // off from the statuses and links that already exist.
    const char* identifier;
    int category;
    int points;
    const char* english;
    const char* japanese;
    const char* appStoreId;  // app-install offers only
    const char* urlScheme;
};

// Two pages of offers, worth what the shops ask. "welcome" is collectable from the start.
// Each offer's category is the one whose name heads it in the list (104 a survey, 105 a
// video, 110 a campaign, 116 a subscription).
constexpr Offer kOffers[] = {
    {"welcome", 101, 200, "Welcome bonus", "はじめてボーナス", nullptr, nullptr},
    {"game-install", 0, 150, "Install Lirvane Puzzle", "Lirvane Puzzleをインストール", "900000001",
     "lirvanepuzzle://"},
    {"survey", 104, 100, "Answer a short survey", "かんたんアンケートに回答", nullptr, nullptr},
    {"video", 105, 50, "Watch a video", "動画を見る", nullptr, nullptr},
    {"campaign", 110, 80, "Join the summer campaign", "夏のキャンペーンに参加", nullptr, nullptr},
    {"newsletter", 116, 40, "Subscribe to the newsletter", "ニュースレターを購読", nullptr,
     nullptr},
};
// The six offers make a page of four and a page of two.
constexpr std::size_t kOffersPerPage = 4;

// Got and already-have are final: no route moves an offer on from either. Open offers can become
// any of the three, and achieved ones can become got.
constexpr int kGot = 1;
constexpr int kAlreadyHave = 2;
constexpr int kAchieved = 4;

// Gives null for an unknown identifier. The pointer leads into the constant table, so it stays
// valid for the whole run.
const Offer* findOffer(const std::string& identifier) {
    for (const auto& offer : kOffers) {
        if (identifier == offer.identifier)
            return &offer;
    }
    return nullptr;
}

// For requests that name one offer: an unknown name ends the request as a bad one, so callers need
// no null test.
const Offer& requireOffer(const std::string& identifier) {
    const Offer* offer = findOffer(identifier);
    if (!offer)
        throw ServiceError(ServiceError::kBadRequest, "no such offer");
    return *offer;
}

// The member's status of an offer: 0 open, 1 got, 2 installed before, 4 achieved.
int offerStatus(ServiceWorld& world, std::int64_t member, const Offer& offer) {
    auto stored =
        world.db().integer("SELECT status FROM offer_states WHERE member_id = ? AND offer_id = ?",
                           {member, std::string(offer.identifier)});
    // A stored row wins over the starting status. That is how the welcome bonus, achieved while it
    // has no row, stops being collectable once it is stored as got.
    if (stored)
        return static_cast<int>(*stored);
    return std::string(offer.identifier) == "welcome" ? kAchieved : 0;
}

// Keeps one row per member and offer, overwriting the earlier status without looking at it.
// Callers therefore check the present status first.
void setOfferStatus(ServiceWorld& world, std::int64_t member, const Offer& offer, int status) {
    world.db().run(
        "INSERT INTO offer_states(member_id, offer_id, status) VALUES(?, ?, ?) "
        "ON CONFLICT(member_id, offer_id) DO UPDATE SET status = excluded.status",
        {member, std::string(offer.identifier), std::int64_t(status)});
}

Json balance(ServiceWorld& world, std::int64_t member) {
    // A member without a row counts as having 0 points. The expiry is reckoned from now, so it
    // moves on with each answer.
    std::int64_t points =
        world.db().integer("SELECT points FROM members WHERE id = ?", {member}).value_or(0);
    return {{"point", points},
            {"pointExpireLimit", static_cast<std::int64_t>(world.now()) + 365 * 24 * 3600}};
}

// The offer network vouches for a completion with a signature under the stand-in networks'
// secret: its link completes the offer of the one member it was made for.
std::string completionMessage(const Offer& offer, std::int64_t member) {
    // Both the offer and the member are in the signed text, so a proof made for one pair does not
    // fit another. The first word keeps it apart from the store's proof. The route that checks it
    // builds the same text again, so a change here ends the links already given out.
    return "offer-complete " + std::string(offer.identifier) + " " + std::to_string(member);
}

// The store page of a promoted application is opened in the person's browser, which holds no
// owner key: its address carries the world's signature instead.
std::string storeMessage(const Offer& offer) {
    // Names no member, so one address serves everyone who is shown the offer.
    return "offer-store " + std::string(offer.identifier);
}

std::string storeURL(ServiceWorld& world, const Offer& offer) {
    return world.baseURL() + "/offers/" + offer.identifier +
           "/store?proof=" + world.standIn().sign(storeMessage(offer));
}

std::string completionURL(ServiceWorld& world, const Offer& offer, std::int64_t member) {
    // The member in the query must be the one in the signed text, because the completion route
    // rebuilds that text from the query.
    return world.baseURL() + "/offers/" + offer.identifier +
           "/complete?member=" + std::to_string(member) +
           "&proof=" + world.standIn().sign(completionMessage(offer, member));
}

Json offerJSON(ServiceWorld& world, const Offer& offer, std::int64_t member, bool japanese) {
    // The dates are reckoned from each request: an offer began a day ago and ends in 90 days
    // whenever it is asked for, so none runs out.
    const auto now = static_cast<std::int64_t>(world.now());
    // The picture number comes from the category and stays within 1 to 5: the survey's 104 leaves
    // 4 and takes g5, the app-install offer's 0 takes g1.
    Json item = {
        {"pointGrantId", offer.identifier},
        {"pointGrantType", offer.category},
        {"iconFile", world.baseURL() + "/wallpaper-pictures/g" +
                         std::to_string(1 + (offer.category % 5)) + ".jpg"},
        {"locale", japanese ? "ja" : "en"},
        {"name", japanese ? offer.japanese : offer.english},
        {"description",
         japanese ? "条件を達成するとポイントがもらえます。達成後にこの画面に戻ってください。"
                  : "Complete this offer to earn points. Come back to this "
                    "screen when it is done and collect them."},
        {"tagline", japanese ? "期間限定" : "For a limited time"},
        {"getPoint", offer.points},
        {"pointGetStatus", offerStatus(world, member, offer)},
        {"startDate", now - 24 * 3600},
        {"endDate", now + 90 * 24 * 3600},
        {"displayEndDate", now + 90 * 24 * 3600},
        {"expireDate", now + 365 * 24 * 3600}};
    // The two addresses do different work: visiting a completion address achieves the offer, while
    // the store's address changes no status.
    if (offer.appStoreId) {
        item["appStoreId"] = offer.appStoreId;
        item["appName"] = "Lirvane Puzzle";
        item["urlScheme"] = offer.urlScheme;
        item["url"] = storeURL(world, offer);
    } else {
        item["url"] = completionURL(world, offer, member);
    }
    return item;
}

// Cuts a comma-separated list and drops empty pieces: "a,,b," gives "a" and "b", and empty text
// gives nothing.
std::vector<std::string> splitIdentifiers(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The last piece has no comma after it, so its end is taken as the text's size. The start then
    // becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > start)
            pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

std::filesystem::path entryPath(const std::filesystem::path& applications) {
    return applications / OfferEndpoints::kPuzzleEntryName;
}

// The promoted application, as the desktop knows an installed one: an entry declaring the
// offer's URL scheme. Opened, it shows its store page.
void installApplication(ServiceWorld& world, const Offer& offer,
                        const std::filesystem::path& applications) {
    std::string scheme = offer.urlScheme;
    scheme = scheme.substr(0, scheme.find(':'));
    // The desktop's applications folder: whoever may write in it or above it chooses what runs
    // for an address, so what is made on the way is the user's alone.
    foundation::FileManager::createPrivateFolders(applications);
    // An existing folder is fine here; one that cannot be made throws, so the entry is not
    // written.
    std::filesystem::create_directories(applications);
    // The store address is fixed when the entry is written, so a later change of the base URL or
    // of the signed text does not reach it.
    ServiceWorld::writePrivateFile(entryPath(applications),
                                   "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Version=1.0\n"
                                   "Name=Lirvane Puzzle\n"
                                   "Comment=Installed from the store of the Lirvane local world\n"
                                   "Exec=xdg-open \"" +
                                       storeURL(world, offer) +
                                       "\"\n"
                                       "Terminal=false\n"
                                       "Categories=Game;\n"
                                       "MimeType=x-scheme-handler/" +
                                       scheme + ";\n");
}

ServiceAnswer storePage(ServiceWorld& world, const Offer& offer,
                        const std::filesystem::path& applications, const std::string& ticket) {
    std::string page = "<h1>Lirvane Puzzle</h1>";
    std::error_code ec;
    // The entry on disk is what counts as installed, so the install route can answer with this
    // same page and show the new state. The empty path is tested first, as joining it would look
    // in the working directory. With the error code, a path that cannot be examined reads as not
    // installed instead of throwing.
    if (!applications.empty() && std::filesystem::exists(entryPath(applications), ec)) {
        page +=
            "<p>Lirvane Puzzle is installed. Return to Lirvane to collect your "
            "points.</p>";
    } else if (applications.empty()) {
        page +=
            "<p>This store cannot install applications here: the local service was "
            "started without an applications folder.</p>";
    } else {
        page +=
            "<p>Install it, then return to Lirvane to collect your points.</p>"
            "<form method=\"post\" action=\"" +
            world.baseURL() + "/offers/" + offer.identifier +
            "/install\"><input type=\"hidden\" name=\"ticket\" value=\"" + ticket +
            "\"><button type=\"submit\">Install</button></form>";
    }
    return WorldPage::answer("Lirvane Puzzle", page);
}

}  // namespace

// An empty applications path means that installing is turned off. The store handlers keep their
// own copies of the path, as they run after this call has returned.
void OfferEndpoints::install(Router& router, ServiceWorld& world,
                             std::filesystem::path applications) {
    router.json("GET", "/rewards/getPointGrantItemList/v1/:token/:uuid/:language/:version/:page",
                Access::Member, [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    std::int64_t page = request.integer("page");
                    // Must come before the subtraction below, where page 0 would give -1 and turn
                    // into a huge unsigned number.
                    if (page < 1)
                        throw ServiceError(ServiceError::kBadRequest, "pages count from 1");
                    bool japanese = request.text("language").rfind("ja", 0) == 0;
                    const std::size_t total = std::size(kOffers);
                    // Both bounds stop at the table's size. Page 2 runs from 4 to 6 with nothing
                    // after it; page 3 starts at 6 and gives an empty list, not an error.
                    const std::size_t first = std::min<std::size_t>(
                        total, static_cast<std::size_t>(page - 1) * kOffersPerPage);
                    const std::size_t end = std::min(total, first + kOffersPerPage);
                    Json items = Json::array();
                    for (std::size_t i = first; i < end; ++i)
                        items.push_back(offerJSON(world, kOffers[i], member, japanese));
                    Json answer = balance(world, member);
                    answer["pointItems"] = items;
                    answer["hasNext"] = end < total ? 1 : 0;
                    return answer;
                });
    router.json("GET", "/rewards/getPointGrantItemState/v1/:token/:uuid/:language/:version/:offer",
                Access::Member, [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    const Offer& offer = requireOffer(request.text("offer"));
                    Json answer = balance(world, member);
                    answer["pointGetStatus"] = offerStatus(world, member, offer);
                    return answer;
                });
    router.json("GET", "/rewards/getAchievedPointGrantIdList/v1/:token", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    Json ids = Json::array();
                    // The welcome bonus is listed before it has a row. App-install offers do not
                    // appear, since the completion route, which is what stores the achieved
                    // status, leaves them out.
                    for (const auto& offer : kOffers) {
                        if (offerStatus(world, member, offer) == kAchieved)
                            ids.push_back(offer.identifier);
                    }
                    return Json{{"pointGrantIds", ids}};
                });
    router.json(
        "POST", "/rewards/grantPoint/v1", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            (void)request.text("uuid");
            const Offer& offer = requireOffer(request.text("pointGrantId"));
            // The check and the grant are one write transaction: of requests arriving together
            // only the first finds the offer collectable.
            Json answer;
            world.db().transaction([&] {
                const int status = offerStatus(world, member, offer);
                // An app-install offer counts when the device found its application installed
                // after the offer was seen; the others when their action was done.
                const bool collectable = status == kAchieved || (offer.appStoreId && status == 0);
                // Thrown before anything is written, so a refused request changes neither points
                // nor status.
                if (!collectable)
                    throw ServiceError(ServiceError::kBadRequest, "the offer cannot be collected");
                world.db().run("UPDATE members SET points = points + ? WHERE id = ?",
                               {std::int64_t(offer.points), member});
                // This is what stops a second payment. The welcome bonus goes from status 4 to 1
                // as its 200 points are added, and the next request finds 1 and is refused.
                setOfferStatus(world, member, offer, kGot);
                // Read after the update, so the answer includes the points just added.
                answer = balance(world, member);
            });
            return answer;
        });
    router.json("POST", "/rewards/setInstalledApps/v1", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    (void)request.text("uuid");
                    for (const auto& identifier : splitIdentifiers(request.text("pointGrantIds"))) {
                        const Offer* offer = findOffer(identifier);
                        // Marks applications the device had beforehand, which then earn nothing.
                        // Unknown identifiers and ordinary offers are passed over, and an offer
                        // already got keeps its status.
                        if (offer && offer->appStoreId && offerStatus(world, member, *offer) == 0)
                            setOfferStatus(world, member, *offer, kAlreadyHave);
                    }
                    return Json::object();
                });
    // The store's form carries a ticket of this run, so that another page the person's
    // browser shows cannot install anything by posting to the store.
    const std::string ticket = kits::RandomToken::hex(16);
    router.add(
        "GET", "/offers/:offer/store", Access::None,
        [&world, applications, ticket](ServiceRequest& request) {
            const Offer& offer = requireOffer(request.text("offer"));
            if (!offer.appStoreId)
                throw ServiceError(ServiceError::kBadRequest, "no such application");
            // Rebuilds the signed text from the offer in the path, so the proof of one offer does
            // not open another's store page.
            if (!world.standIn().verifies(storeMessage(offer), request.text("proof", "")))
                throw ServiceError(ServiceError::kNotAllowed, "not the store's own address", 403);
            return storePage(world, offer, applications, ticket);
        },
        Reach::OwnProof);
    router.add(
        "POST", "/offers/:offer/install", Access::None,
        [&world, applications, ticket](ServiceRequest& request) {
            const Offer& offer = requireOffer(request.text("offer"));
            // Without an applications folder the store page shows no form, but a post can still
            // arrive, so it is refused here too.
            if (!offer.appStoreId || applications.empty() || request.text("ticket", "") != ticket)
                throw ServiceError(ServiceError::kBadRequest, "nothing to install");
            // The offer's status is left alone: it stays open, which is what lets the device
            // collect the points afterwards.
            installApplication(world, offer, applications);
            return storePage(world, offer, applications, ticket);
        },
        Reach::OwnProof);
    // The page an offer's action leads to: visiting it completes the action.
    router.add(
        "GET", "/offers/:offer/complete", Access::None,
        [&world](ServiceRequest& request) {
            const Offer& offer = requireOffer(request.text("offer"));
            std::int64_t member = request.integer("member");
            // The member comes from the address and no token is asked for, so the proof must hold
            // before the number is used for anything else.
            if (!world.standIn().verifies(completionMessage(offer, member),
                                          request.text("proof", "")))
                throw ServiceError(ServiceError::kNotAllowed,
                                   "the offer network did not vouch for it", 403);
            world.requireMember(member);
            // Only an open offer moves to achieved. Opening the link again after collecting leaves
            // the status at got, so the points cannot be earned twice, and the visitor sees the
            // same page either way.
            if (!offer.appStoreId && offerStatus(world, member, offer) == 0)
                setOfferStatus(world, member, offer, kAchieved);
            return WorldPage::answer("Done",
                                     "<p>Done. Return to Lirvane to collect your points.</p>");
        },
        Reach::OwnProof);
}

}  // namespace localservice
