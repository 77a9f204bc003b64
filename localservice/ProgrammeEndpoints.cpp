#include "ProgrammeEndpoints.h"

#include <fstream>
#include <sstream>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"

namespace localservice {
namespace {

Json notices(const std::string& language) {
    bool japanese = language.rfind("ja", 0) == 0;
    return Json::array(
        {{{"sortKey", 2},
          {"title", japanese ? "ローカルの世界へようこそ" : "Welcome to the local world"},
          {"timestamp", "2024-01-02 09:00:00.000"},
          {"content", japanese ? "<p>このサービスは試用とテストのためのローカルの世界です。</p>"
                               : "<p>This service is a local world for trying the application "
                                 "and for tests.</p>"},
          {"version", 1},
          {"keyStr", "welcome"}},
         {{"sortKey", 1},
          {"title", japanese ? "新しいフィルター" : "New filters"},
          {"timestamp", "2024-01-01 09:00:00.000"},
          {"content", japanese ? "<p>3 つのフィルターをダウンロードできます。</p>"
                               : "<p>Three filters are ready to download.</p>"},
          {"version", 1},
          {"keyStr", "filters"}}});
}

Json pointAnswer(ServiceWorld& world, std::int64_t member) {
    std::int64_t points =
        world.db().integer("SELECT points FROM members WHERE id = ?", {member}).value_or(0);
    return Json{{"point", points},
                {"pointExpireLimit", static_cast<std::int64_t>(world.now()) + 365 * 24 * 3600}};
}

// The notices of a language: those of "notices.json" in the data folder ({"<language>":
// [notice, ...]}, newest first) when it holds the language, else the built-in pair.
Json noticesOf(const ServiceWorld& world, const std::string& language) {
    std::ifstream in(world.dataDirectory() / "notices.json");
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = foundation::json::parse(text.str());
        const Json* list = parsed ? foundation::json::get(*parsed, language) : nullptr;
        if (list && list->is_array())
            return *list;
    }
    return notices(language);
}

void installNotices(Router& router, ServiceWorld& world) {
    router.add("GET", "/notices/get/v1/:language/:page", [&world](ServiceRequest& request) {
        constexpr std::int64_t kPageSize = 20;
        const std::int64_t page = request.integer("page");
        Json all = noticesOf(world, request.text("language"));
        Json list = Json::array();
        if (page >= 0) {
            const auto first = static_cast<std::size_t>(page * kPageSize);
            for (std::size_t i = first; i < all.size() && i < first + kPageSize; ++i)
                list.push_back(all[i]);
        }
        return ServiceAnswer::json(Json{{"status", "1"}, {"count", all.size()}, {"notices", list}});
    });
}

void installIncentives(Router& router, ServiceWorld& world) {
    router.json("POST", "/incentive/add/v1", [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        std::int64_t incentive = request.integer("incentiveIdentifier");
        if (incentive < 0 || incentive > 99999)
            throw ServiceError(ServiceError::kBadRequest, "no such incentive");
        // Reward filters are bought with points, never reported as done.
        if (incentive >= 10000 && incentive <= 19999)
            throw ServiceError(ServiceError::kBadRequest,
                               "a reward filter is bought, not reported");
        world.db().run(
            "INSERT OR IGNORE INTO incentives(member_id, incentive_id, created) VALUES(?, ?, ?)",
            {member, incentive, world.now()});
        return Json::object();
    });
    router.json("GET", "/incentive/get/v1/:token/:incentive", [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        if (!world.db().integer("SELECT 1 FROM incentives WHERE member_id = ? AND incentive_id = ?",
                                {member, request.integer("incentive")}))
            throw ServiceError(ServiceError::kNotFound, "the incentive is not granted");
        return Json::object();
    });
    router.json("GET", "/incentive/getAll/v2/:token", [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        Json list = Json::array();
        world.db().run(
            "SELECT incentive_id FROM incentives WHERE member_id = ? ORDER BY 1", {member},
            [&](const SqlRow& row) {
                list.push_back({{"incentiveIdentifier", row.integer(0)}, {"completeType", 1}});
            });
        return Json{{"incentiveFiltersInfo", list}};
    });
}

void installPoints(Router& router, ServiceWorld& world) {
    router.json("GET", "/rewards/getPointGrantItemList/v1/:token/:uuid/:language/:os/:page",
                [&world](ServiceRequest& request) {
                    Json answer = pointAnswer(world, world.authenticate(request));
                    answer["pointItems"] = Json::array();
                    return answer;
                });
    router.json("GET", "/rewards/getPointGrantItemState/v1/:token/:uuid/:language/:os/:item",
                [&world](ServiceRequest& request) {
                    return pointAnswer(world, world.authenticate(request));
                });
    router.json("POST", "/rewards/grantPoint/v1", [&world](ServiceRequest& request) {
        (void)request.text("pointGrantId");
        throw ServiceError(ServiceError::kNotFound, "no such point offer");
        return Json::object();
    });
    router.json("GET", "/rewards/getAchievedPointGrantIdList/v1/:token",
                [&world](ServiceRequest& request) {
                    world.authenticate(request);
                    return Json{{"pointGrantIds", Json::array()}};
                });
    router.json("POST", "/rewards/setInstalledApps/v1", [&world](ServiceRequest& request) {
        world.authenticate(request);
        return Json::object();
    });
}

}  // namespace

void ProgrammeEndpoints::install(Router& router, ServiceWorld& world) {
    installNotices(router, world);
    installIncentives(router, world);
    installPoints(router, world);
}

}  // namespace localservice
