#include "app/service/FollowDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/User.h"

void FollowDataManager::loadUsersWithFollower(bool follower, const Json& identifier,
                                              const Json& lastIdentifier, CompleteHandler complete,
                                              FailedHandler failed) {
    const std::string path =
        follower
            ? APIManager::pathForGetFollowerUserListAPIWithIdentifier(identifier, lastIdentifier)
            : APIManager::pathForGetFollowUserListAPIWithIdentifier(identifier, lastIdentifier);
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path},
        [complete = std::move(complete)](const Json& JSON) {
            std::vector<std::shared_ptr<User>> users;
            if (const Json* list = foundation::json::get(JSON, "users"); list && list->is_array()) {
                for (const auto& entry : *list) {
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
