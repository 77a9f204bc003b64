#include "app/shell/FriendsPortAdapters.h"

#include "app/friends/FriendsPorts.h"
#include "app/friends/UserSettingDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/User.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/SharedRelationsPort.h"
#include "app/shell/SharedUsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace {

class FriendFinder final : public IDSearchFlow::Finder {
  public:
    void find(const std::string& text, std::function<void(const Json&)> done,
              IDSearchFlow::Failure failed) override {
        UserSettingDataManager::findFriendByDisplayName(text, std::move(done), std::move(failed));
    }
};

class FriendsMember final : public IDSearchFlow::Member {
  public:
    bool isSNSUser() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    Json identity() override {
        auto identifier = LRVAccountManager::currentAccount().SNSIdentifier();
        return identifier ? Json(*identifier) : Json();
    }
    bool hasIdentity(const Json& identity) override {
        return LRVAccountManager::currentAccount().hasSameIdentityWithSNSIdentifier(identity);
    }
};

class FriendsFollows final : public SharedRelationsPort<IDSearchFlow::Follows> {
  public:
    void sendFollow(bool follow, const User& user, std::function<void(bool)> done,
                    IDSearchFlow::Failure failed) override {
        UserFollowManager::sendFollow(
            follow, user, [done](bool followed, std::int64_t) { done(followed); },
            std::move(failed));
    }
};

}  // namespace

FriendsPorts FriendsPortAdapters::make() {
    FriendsPorts ports;
    ports.finder = std::make_shared<FriendFinder>();
    ports.member = std::make_shared<FriendsMember>();
    ports.follows = std::make_shared<FriendsFollows>();
    ports.log = std::make_shared<SharedUsageLogPort<IDSearchFlow::Log>>();
    return ports;
}
