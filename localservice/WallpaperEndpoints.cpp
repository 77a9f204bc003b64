/*
 * Serves the wallpaper lists and draws the pictures they point to on request, so no image file is
 * kept. The member route turns rows of the incentives table into a set of completed wallpapers,
 * which the group builder marks against a fixed table; the language route passes an empty set. The
 * addresses in the lists lead back to the picture route, which parses the name and draws from its
 * number. Names built for the lists must therefore stay within what the parser and the route's
 * range accept. Handlers that capture the world hold it by reference, so it must outlive them.
 */
#include "WallpaperEndpoints.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace localservice {
namespace {

// One incentive wallpaper: completed once the member holds `incentive`.
struct IncentiveWallpaper {
    // Also the number in the picture's name, so it must stay within the 1 to 99 that the picture
    // route accepts.
    int identifier;
    int incentive;
    const char* name;
    // The "\\n" in both texts is a backslash and an "n", two characters, not a line break.
    const char* english;
    const char* japanese;
};

// The order here is the order of the list sent, and it settles ties between wallpapers completed
// at the same time.
constexpr std::array<IncentiveWallpaper, 4> kIncentiveWallpapers = {{
    {1, 8, "Friends", "Follow someone\\nto get this wallpaper",
     "誰かをフォローすると\\nもらえます"},
    {2, 2, "First photo", "Post a photo\\nto get this wallpaper", "写真を投稿すると\\nもらえます"},
    {3, 9, "Hearts", "Like or comment\\nto get this wallpaper",
     "いいね！かコメントで\\nもらえます"},
    {4, 7, "Invitation", "Invite a friend\\nto get this wallpaper",
     "友だちを招待すると\\nもらえます"},
}};

// Likes and comments are one incentive: either completes what the comment incentive does.
constexpr int kLikeIncentive = 1;
constexpr int kCommentIncentive = 9;

// The position gives the picture: the first name goes with g1, the last with g7. Adding a name at
// the end also moves the "new" mark.
constexpr std::array<const char*, 7> kGalleryNames = {"Morning", "Harbour", "Night", "Forest",
                                                      "Snow",    "Desert",  "Lagoon"};

}  // namespace

// The drawing depends on nothing but the arguments, so a number keeps its colours at both the
// small and the full size.
std::string WallpaperEndpoints::drawnPicture(int number, int width, int height) {
    // Takes the fraction of a turn round the colour circle and scales it to six sectors. For
    // number 1 and shift 0, h is 0.13 * 6 = 0.78, x is 0.78, and the colour before softening is
    // (1, 0.78, 0).
    auto hue = [number](double shift) {
        double h = std::fmod(number * 0.13 + shift, 1.0) * 6.0;
        // Rises from 0 to 1 in even sectors and falls back in odd ones, so neighbouring sectors
        // meet without a jump.
        double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
        std::array<double, 3> rgb = h < 1   ? std::array{1.0, x, 0.0}
                                    : h < 2 ? std::array{x, 1.0, 0.0}
                                    : h < 3 ? std::array{0.0, 1.0, x}
                                    : h < 4 ? std::array{0.0, x, 1.0}
                                    : h < 5 ? std::array{x, 0.0, 1.0}
                                            : std::array{1.0, 0.0, x};
        // Keeps each channel between 0.25 and 0.85; the example above becomes about (0.85, 0.72,
        // 0.25).
        return graphics::Color(0.25 + 0.6 * rgb[0], 0.25 + 0.6 * rgb[1], 0.25 + 0.6 * rgb[2]);
    };
    auto context = graphics::Context::bitmap(width, height, false);
    context->drawLinearGradient({{0, hue(0)}, {1, hue(0.3)}}, {0, 0},
                                {double(width), double(height)});
    context->setFillColor(graphics::Color(1, 1, 1, 0.35));
    // Half the shorter side, so the circle fits either orientation: at 180 by 270 it is 90 across,
    // with its corner at (45, 90).
    double side = std::min(width, height) * 0.5;
    context->fillEllipse({(width - side) / 2, (height - side) / 2, side, side});
    auto bytes = graphics::encodeJPEG(context->makeImage(), 0.85);
    return std::string(bytes.begin(), bytes.end());
}

namespace {

// "<letter><number>[_s].jpg" of the pictures this service names; nullopt for any other name.
struct PictureName {
    char kind;
    int number;
    bool small;
};
std::optional<PictureName> pictureName(const std::string& name) {
    // The shortest name that can pass is six characters, such as "g1.jpg".
    if (name.size() < 6 || (name[0] != 'g' && name[0] != 'w'))
        return std::nullopt;
    std::size_t at = 1;
    int number = 0;
    // Stops after three digits, so the number cannot overflow; "g1234.jpg" leaves "4.jpg" as the
    // rest and is turned down below.
    while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && at < 4)
        number = number * 10 + (name[at++] - '0');
    if (at == 1)
        return std::nullopt;
    std::string rest = name.substr(at);
    if (rest != ".jpg" && rest != "_s.jpg")
        return std::nullopt;
    return PictureName{name[0], number, rest == "_s.jpg"};
}

// Shared by the list and thumbnailURL, so both name the same picture; callers add "_s.jpg" or
// ".jpg".
std::string incentiveStem(const std::string& base, int wallpaper) {
    return base + "/wallpaper-pictures/w" + std::to_string(wallpaper);
}

Json incentiveGroups(const std::string& base, const std::set<int>& completed, bool japanese) {
    Json wallpapers = Json::array();
    for (const auto& w : kIncentiveWallpapers) {
        const std::string stem = incentiveStem(base, w.identifier);
        wallpapers.push_back({{"widentifier", w.identifier},
                              {"wcompleteType", completed.count(w.identifier) ? 1 : 0},
                              {"wdescription", japanese ? w.japanese : w.english},
                              {"wimageUrlSmall", stem + "_s.jpg"},
                              {"wimageUrl", stem + ".jpg"},
                              {"wlimitDateFrom", "2024-01-01"},
                              {"wlimitDateTo", "2099-12-31"}});
    }
    return Json::array(
        {{{"wgIdentifier", WallpaperEndpoints::kIncentiveGroup},
          {"wgDisplayTitle", japanese ? "はじめての壁紙" : "First steps"},
          {"wgDescription", japanese ? "アプリを使うと壁紙がもらえます。\\n集めてみましょう。"
                                     : "Use the app to collect wallpapers.\\nHow many can you "
                                       "get?"},
          {"wgDisplayName", japanese ? "はじめて" : "First steps"},
          {"wallpaperDataDto", wallpapers}}});
}

}  // namespace

std::string WallpaperEndpoints::thumbnailURL(const std::string& baseURL, int wallpaper) {
    return incentiveStem(baseURL, wallpaper) + "_s.jpg";
}

std::vector<WallpaperEndpoints::Completed> WallpaperEndpoints::completedWallpapers(
    ServiceWorld& world, std::int64_t member) {
    // The first grant of each incentive, likes counted as comments.
    std::map<int, std::pair<double, int>> granted;  // incentive → (when, the code reported)
    // Oldest first, because the map below keeps the first row it sees for an incentive.
    world.db().run(
        "SELECT incentive_id, created FROM incentives WHERE member_id = ? ORDER BY created, "
        "incentive_id",
        {member}, [&](const SqlRow& row) {
            const int reported = static_cast<int>(row.integer(0));
            // A like at time 5 and a comment at time 9 share one key; the entry keeps time 5 and
            // reports the like's code.
            const int incentive = reported == kLikeIncentive ? kCommentIncentive : reported;
            // emplace leaves an existing entry alone, so later grants change neither the time nor
            // the code.
            granted.emplace(incentive, std::make_pair(row.real(1), reported));
        });
    std::vector<Completed> completed;
    for (const auto& w : kIncentiveWallpapers) {
        // Grants of incentives that no wallpaper asks for are dropped here.
        if (auto at = granted.find(w.incentive); at != granted.end())
            completed.push_back({w.identifier, w.name, at->second.second, at->second.first});
    }
    // Reorders from table order to order of completion; being stable, it leaves equal times in
    // table order.
    std::stable_sort(completed.begin(), completed.end(),
                     [](const auto& a, const auto& b) { return a.created < b.created; });
    return completed;
}

void WallpaperEndpoints::install(Router& router, ServiceWorld& world) {
    router.json("GET", "/incentiveWallpapers/getAll/v1/:token", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    std::set<int> completed;
                    for (const auto& wallpaper : completedWallpapers(world, member))
                        completed.insert(wallpaper.identifier);
                    return Json{{"wallpaperGroupDtoList",
                                 incentiveGroups(world.baseURL(), completed, false)}};
                });
    router.json(
        "GET", "/incentiveWallpapers/getAll/v1r/:language", Access::None,
        [&world](ServiceRequest& request) {
            // A prefix test, so "ja-JP" counts as Japanese too; any other language gets the
            // English texts.
            bool japanese = request.text("language").rfind("ja", 0) == 0;
            return Json{{"wallpaperGroupDtoList", incentiveGroups(world.baseURL(), {}, japanese)}};
        });
    // The gallery is asked for directly, with the application's key and no member.
    router.add("GET", "/wallpapers/get/v1", Access::APIKey, [&world](ServiceRequest&) {
        Json wallpapers = Json::array();
        for (std::size_t i = 0; i < kGalleryNames.size(); ++i) {
            // Counted from 1, since the picture route refuses 0.
            std::string stem = world.baseURL() + "/wallpaper-pictures/g" + std::to_string(i + 1);
            // The last two names are flagged as new: with seven, i + 2 reaches 7 at "Desert" and
            // "Lagoon".
            wallpapers.push_back({{"name", kGalleryNames[i]},
                                  {"imageUrlSmall", stem + "_s.jpg"},
                                  {"imageUrl", stem + ".jpg"},
                                  {"version", 1},
                                  {"newFlg", i + 2 >= kGalleryNames.size() ? 1 : 0}});
        }
        return ServiceAnswer::json(
            {{"status", "1"}, {"wallpapers", wallpapers}, {"count", kGalleryNames.size()}});
    });
    router.add("GET", "/wallpaper-pictures/:name", Access::None, [](ServiceRequest& request) {
        auto name = pictureName(request.text("name"));
        // The parser lets through 0 and numbers up to 999, so the range is checked here.
        if (!name || name->number < 1 || name->number > 99)
            return ServiceAnswer::json({{"status", 0}, {"error", {{"code", "err.404"}}}}, 404);
        // The offset gives incentive pictures other colours than the listed gallery ones: w1 is
        // drawn as 51, g1 as 1.
        int number = name->number + (name->kind == 'w' ? 50 : 0);
        if (name->small)
            return ServiceAnswer::raw(drawnPicture(number, 180, 270), "image/jpeg");
        return ServiceAnswer::raw(drawnPicture(number, 640, 1136), "image/jpeg");
    });
}

}  // namespace localservice
