#include "app/shell/ProfilePortAdapters.h"

#include "app/profile/BlockManager.h"
#include "app/profile/LRVProfileSupport.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelations.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/shell/UsageStamps.h"
#include "app/support/LRVDeviceHelper.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using BlockFlow = ProfileBlockFlow;

class ProfileMemberAdapter final : public BlockFlow::Member {
  public:
    bool isSNSUser() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    std::int64_t SNSIdentifier() override {
        return LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    }
    bool isMember(const Json& identifier) override {
        return LRVAccountManager::currentAccount().hasSNSIdentifier(identifier);
    }
};

class ProfileBlocksAdapter final : public BlockFlow::Blocks {
  public:
    void add(std::int64_t identifier, BlockFlow::Blocked done, BlockFlow::Failed failed) override {
        BlockManager::addBlockWithIdentifier(identifier, sender(), std::move(done),
                                             std::move(failed));
    }
    void remove(std::int64_t identifier, BlockFlow::Blocked done,
                BlockFlow::Failed failed) override {
        BlockManager::removeBlockWithIdentifier(identifier, sender(), std::move(done),
                                                std::move(failed));
    }

  private:
    // The signed-in member; the answer reaches every screen that shows the relation while
    // the same member is still signed in.
    static BlockManager::Sender sender() {
        auto& account = LRVAccountManager::currentAccount();
        const Json member = account.SNSIdentifier() ? Json(*account.SNSIdentifier()) : Json();
        return {.token = account.SNSToken().value_or(""),
                .answered = [member](const MemberRelation& relation) {
                    MemberRelations::sharedRelations().publishAnswer(member, relation);
                }};
    }
};

class ProfileOverlayAdapter final : public BlockFlow::Overlay {
  public:
    void showProgress() override {
        ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Clear);
    }
    void showError(const foundation::Error& error) override { LRVProfileSupport::showError(error); }
};

class ProfileLogAdapter final : public BlockFlow::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UsageStamps::stamp(event, attributes);
    }
};

class ProfileProfilesAdapter final : public ProfilePorts::Profiles {
  public:
    void reloadUser(const std::shared_ptr<User>& user,
                    std::function<void(const std::shared_ptr<User>& user)> done,
                    BlockFlow::Failed failed) override {
        LRVUsersProfileDataManager::sharedManager().reloadUser(user, std::move(done),
                                                               std::move(failed));
    }
    bool isLoading() override { return LRVUsersProfileDataManager::sharedManager().isLoading(); }
    std::optional<Posts> cachedPosts(std::optional<std::int64_t> userIdentifier) override {
        return LRVUsersProfileDataManager::sharedManager().cachedUsersTimelinePostsWithIdentifier(
            userIdentifier);
    }
    void loadPosts(std::int64_t userIdentifier, std::int64_t lastIdentifier,
                   std::function<void(const Posts& posts, bool hasMore)> done,
                   BlockFlow::Failed failed, std::function<bool()> stillWanted) override {
        LRVUsersProfileDataManager::sharedManager().loadUsersTimelineWithIdentifier(
            userIdentifier, lastIdentifier, std::move(done), std::move(failed),
            std::move(stillWanted));
    }
    std::optional<Posts> removePost(const std::shared_ptr<Post>& post,
                                    std::optional<std::int64_t> userIdentifier) override {
        return LRVUsersProfileDataManager::sharedManager().removePosts({post}, userIdentifier);
    }
};

class ProfileVisitsAdapter final : public ProfilePorts::Visits {
  public:
    Json statusAttributes(std::optional<std::int64_t> target, bool withStayedTime) override {
        const LRVLogTimer* timer = nullptr;
        std::shared_ptr<LRVLogCelebrity> celebrity;
        if (withStayedTime && target) {
            celebrity = LRVLogUserStatus::sharedObject().logCelebrityWithUserIdentifier(*target);
            timer = celebrity ? celebrity->logTimer().get() : nullptr;
        }
        Json attributes = UsageStamps::memberStatus(timer, target);
        if (withStayedTime && !attributes.contains("stayed_time"))
            attributes["stayed_time"] = "";
        return attributes;
    }
    void celebrityShown(std::int64_t identifier) override {
        LRVLogUserStatus::sharedObject().logCelebrityWithUserIdentifier(identifier);
    }
};

class ProfileRelationsAdapter final : public ProfilePorts::Relations {
  public:
    void addObserver(const std::shared_ptr<MemberRelationsObserver>& observer) override {
        MemberRelations::sharedRelations().addObserver(observer);
    }
};

class ProfileDeviceAdapter final : public ProfilePorts::Device {
  public:
    bool keyboardCoversScreen() override { return ui::Keyboard::shared().coversScreen(); }
    graphics::Size editSquareSize() override {
        return LRVDeviceHelper::sharedHelper().highResolutionEditSizeForSquare();
    }
};

}  // namespace

ProfilePorts ProfilePortAdapters::make() {
    ProfilePorts ports;
    ports.member = std::make_shared<ProfileMemberAdapter>();
    ports.blocks = std::make_shared<ProfileBlocksAdapter>();
    ports.overlay = std::make_shared<ProfileOverlayAdapter>();
    ports.log = std::make_shared<ProfileLogAdapter>();
    ports.profiles = std::make_shared<ProfileProfilesAdapter>();
    ports.visits = std::make_shared<ProfileVisitsAdapter>();
    ports.relations = std::make_shared<ProfileRelationsAdapter>();
    ports.device = std::make_shared<ProfileDeviceAdapter>();
    ports.shop = PointsPortAdapters::make();
    return ports;
}
