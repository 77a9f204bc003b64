/*
 * Serves the profile feature from the block manager, the profile data manager, the relations hub
 * and the device helpers. make() fills the set, taking the member, overlay, usage log and
 * relations from SharedPorts, and nests a complete set of points ports for the shop. Block
 * requests and profile loads go out with the session current at the call. The answer to a block
 * request goes to the relations hub together with the session that asked.
 */
#include "app/shell/ProfilePortAdapters.h"

#include "app/profile/BlockManager.h"
#include "app/profile/LRVUsersProfileDataManager.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/MemberRelation.h"
#include "app/service/MemberRelationsHub.h"
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/shell/PointsPortAdapters.h"
#include "app/shell/SharedPorts.h"
#include "app/support/LRVDeviceHelper.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Keyboard.h"

namespace {

using BlockFlow = ProfileBlockFlow;

class ProfileBlocksAdapter final : public BlockFlow::Blocks {
  public:
    explicit ProfileBlocksAdapter(std::shared_ptr<SignedInMember> member)
        : member_(std::move(member)) {}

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
    // The signed-in member's session; the answer reaches every screen that shows the relation
    // while it is still the current one.
    BlockManager::Sender sender() const {
        // Fetched once per request and captured by the answer callback. If the member changes
        // before the answer arrives, the relation is still published under the session that asked,
        // which lets the hub tell an old answer from a current one. The captured pointer also
        // keeps that session alive until then.
        auto session = member_->session();
        return {.token = session->token().value_or(""),
                .answered =
                    [session](const MemberRelation& relation) {
                        MemberRelationsHub::sharedHub().publishAnswer(*session, relation);
                    },
                .session = session};
    }

    std::shared_ptr<SignedInMember> member_;
};

// Holds no member port of its own: it asks SharedPorts for the session at each load, so two pages
// of the same timeline can go out under different sign-ins if the member changes in between.
class ProfileProfilesAdapter final : public ProfilePorts::Profiles {
  public:
    void reloadUser(const std::shared_ptr<User>& user,
                    std::function<void(const std::shared_ptr<User>& user)> done,
                    BlockFlow::Failed failed) override {
        LRVUsersProfileDataManager::sharedManager().reloadUser(
            SharedPorts::member()->session(), user, std::move(done), std::move(failed));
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
            SharedPorts::member()->session(), userIdentifier, lastIdentifier, std::move(done),
            std::move(failed), std::move(stillWanted));
    }
    std::optional<Posts> removePost(const std::shared_ptr<Post>& post,
                                    std::optional<std::int64_t> userIdentifier) override {
        // The manager takes a list, so the single post is wrapped in one. The optional result goes
        // back unchanged, and callers have to allow for its being empty.
        return LRVUsersProfileDataManager::sharedManager().removePosts({post}, userIdentifier);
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
    ports.member = SharedPorts::member();
    // Takes its copy of the member pointer here, so the member port has to be set first; with a
    // null one the first block request would dereference it.
    ports.blocks = std::make_shared<ProfileBlocksAdapter>(ports.member);
    ports.overlay = SharedPorts::overlay();
    ports.log = SharedPorts::usageLog();
    ports.profiles = std::make_shared<ProfileProfilesAdapter>();
    ports.relations = SharedPorts::relations();
    ports.device = std::make_shared<ProfileDeviceAdapter>();
    // A whole set of its own, yet its member and usage log are the same objects as above, because
    // SharedPorts hands out one of each. The profile and its shop therefore see the same sign-in.
    ports.shop = PointsPortAdapters::make();
    return ports;
}
