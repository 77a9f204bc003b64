#include "ProgrammeEndpoints.h"

#include <fstream>
#include <sstream>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "platform/kits/RandomToken.h"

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

// The telephone verification host: the code of an SMS or a call is written to the outbox
// folder of the data instead of being sent. Its answers carry "status" as text.
void installVerification(Router& router, ServiceWorld& world) {
    auto ok = [](Json answer) {
        answer["status"] = "1";
        return ServiceAnswer::json(answer);
    };
    auto checkNumber = [](const std::string& number) {
        if (number.size() < 4 || number.size() > 20 ||
            number.find_first_not_of("+0123456789") != std::string::npos)
            throw ServiceError(ServiceError::kBadRequest, "the number is malformed");
    };
    router.add("POST", "/sms/send", [&world, ok, checkNumber](ServiceRequest& request) {
        std::string number = request.text("number");
        checkNumber(number);
        std::string key = kits::RandomToken::hex(8);
        std::string code =
            std::to_string(100000 + std::stoul(key.substr(0, 5), nullptr, 16) % 900000);
        world.db().run(
            "INSERT INTO mails(token, member_id, address, purpose, created) "
            "VALUES(?, 0, ?, ?, ?)",
            {key, number, "sms:" + code, world.now()});
        std::ofstream(world.mailDirectory() / ("sms-" + key + ".txt"))
            << "To: " << number << "\nYour code: " << code << "\n";
        return ok({{"authKey", key}});
    });
    router.add("POST", "/sms/auth", [&world, ok](ServiceRequest& request) {
        auto purpose = world.db().text(
            "SELECT purpose FROM mails WHERE token = ? AND used = 0 AND purpose LIKE 'sms:%'",
            {request.text("authKey")});
        if (!purpose || purpose->substr(4) != request.text("authCode"))
            return ServiceAnswer::json({{"status", "0"}, {"error", {{"code", "err.002"}}}}, 400);
        world.db().run("UPDATE mails SET used = 1 WHERE token = ?", {request.text("authKey")});
        return ok(Json::object());
    });
    router.add("GET", "/ivr/number", [ok, checkNumber](ServiceRequest& request) {
        checkNumber(request.text("number"));
        return ok({{"number", "+810000000000"}});
    });
    router.add("POST", "/ivr/auth", [ok, checkNumber](ServiceRequest& request) {
        checkNumber(request.text("number"));
        return ok(Json::object());
    });
}

}  // namespace

void ProgrammeEndpoints::install(Router& router, ServiceWorld& world) {
    installNotices(router, world);
    installIncentives(router, world);
    installVerification(router, world);
}

}  // namespace localservice
