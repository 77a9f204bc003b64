/*
 * Keeps which incentives each member has been granted and serves them over three member-only
 * routes: one records an incentive, one asks after a single one, one lists them all. Each handler
 * authenticates the request first and puts the resulting member id into its SQL, so a request
 * reaches only that member's rows. The incentives table is the only state the routes share.
 */
#include "ProgrammeEndpoints.h"

#include <fstream>

#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"

namespace localservice {
namespace {

// The handlers hold world by reference, so it must outlive every call the router makes to them.
void installIncentives(Router& router, ServiceWorld& world) {
    router.json("POST", "/incentive/add/v1", Access::Member, [&world](ServiceRequest& request) {
        std::int64_t member = world.authenticate(request);
        std::int64_t incentive = request.integer("incentiveIdentifier");
        // Together with the next check this admits 0 to 9999 and 20000 to 99999.
        if (incentive < 0 || incentive > 99999)
            throw ServiceError(ServiceError::kBadRequest, "no such incentive");
        // Reward filters are bought with points, never reported as done.
        if (incentive >= 10000 && incentive <= 19999)
            throw ServiceError(ServiceError::kBadRequest,
                               "a reward filter is bought, not reported");
        // A row that breaks a uniqueness constraint is skipped without an error, and the reply is
        // the same empty object whether or not a row was added.
        world.db().run(
            "INSERT OR IGNORE INTO incentives(member_id, incentive_id, created) VALUES(?, ?, ?)",
            {member, incentive, world.now()});
        return Json::object();
    });
    router.json("GET", "/incentive/get/v1/:token/:incentive", Access::Member,
                [&world](ServiceRequest& request) {
                    std::int64_t member = world.authenticate(request);
                    if (!world.db().integer(
                            "SELECT 1 FROM incentives WHERE member_id = ? AND incentive_id = ?",
                            {member, request.integer("incentive")}))
                        throw ServiceError(ServiceError::kNotFound, "the incentive is not granted");
                    return Json::object();
                });
    router.json(
        "GET", "/incentive/getAll/v2/:token", Access::Member, [&world](ServiceRequest& request) {
            std::int64_t member = world.authenticate(request);
            // Starts as an empty array, so a member without rows gets an empty list, not an error.
            Json list = Json::array();
            world.db().run(
                "SELECT incentive_id FROM incentives WHERE member_id = ? ORDER BY 1", {member},
                [&](const SqlRow& row) {
                    list.push_back({{"incentiveIdentifier", row.integer(0)}, {"completeType", 1}});
                });
            return Json{{"incentiveFiltersInfo", list}};
        });
}

}  // namespace

void ProgrammeEndpoints::install(Router& router, ServiceWorld& world) {
    installIncentives(router, world);
}

}  // namespace localservice
