/*
 * Fetches one page of a user's follower or follow list and turns the JSON into User objects.
 * Nothing is stored between calls; the two handlers live in the request's closures until the
 * answer comes.
 */
#include "app/service/FollowDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/User.h"

void FollowDataManager::loadUsersWithFollower(const std::shared_ptr<const MemberSession>& session,
                                              bool follower, const Json& identifier,
                                              const Json& lastIdentifier, CompleteHandler complete,
                                              FailedHandler failed) {
    const std::string path = follower ? APIManager::pathForGetFollowerUserListAPIWithIdentifier(
                                            session, identifier, lastIdentifier)
                                      : APIManager::pathForGetFollowUserListAPIWithIdentifier(
                                            session, identifier, lastIdentifier);
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [complete = std::move(complete)](const Json& JSON) {
            std::vector<std::shared_ptr<User>> users;
            // A missing or non-array "users" is not a failure: the success handler then gets an
            // empty list.
            if (const Json* list = foundation::json::get(JSON, "users"); list && list->is_array()) {
                for (const auto& entry : *list) {
                    // Entries that make no User are skipped, so the list holds no null and can be
                    // shorter than the page.
                    if (auto user = User::initWithDictionary(entry))
                        users.push_back(std::move(user));
                }
            }
            if (complete)
                complete(users);
        },
        [failed = std::move(failed)](const foundation::Error& error) {
            if (failed)
                failed(error);
        });
}
