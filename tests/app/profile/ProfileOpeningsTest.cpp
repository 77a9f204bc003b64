/*
 * Checks what ProfileOpenings decides when the profile opens another screen: the value handed
 * over, whether the profile reloads on return, whether the opening counts as a significant event,
 * and which usage stamps are sent. Each table row makes one call to open with a segue, a shown
 * user and perhaps a post, and the hand-over is turned into text for comparison. The fakes behind
 * the ports write into one OpeningWorld, so the order of effects can be compared too. A separate
 * test keeps the delete handler from an opening and calls it later, also after the ProfileOpenings
 * object is gone.
 */
#include "app/profile/ProfileOpenings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using OpeningEvents = std::vector<std::string>;

// Used both by the fake log and by the expected rows, so the two sides cannot differ in format.
// Null attributes add nothing after the code.
std::string openingStamp(UsageEvent event, const Json& attributes = Json()) {
    return "stamp " + usageEventCode(event) + (attributes.is_null() ? "" : " " + attributes.dump());
}

// The signed-in member. Rows that show this user expect the own-profile values, such as prev 4 and
// view_type 1, where rows showing kShownId expect prev 5 and view_type 2.
constexpr std::int64_t kMemberId = 7;
constexpr std::int64_t kShownId = 42;

// One list for stamps, removals and reloads keeps their relative order. The fakes hold it by
// reference, so each test declares it before the openings object and it is destroyed after it.
struct OpeningWorld {
    OpeningEvents events;
};

class OpeningLog final : public UsageLogPort {
  public:
    explicit OpeningLog(OpeningWorld& world) : world_(world) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        world_.events.push_back(openingStamp(event, attributes));
    }

  private:
    OpeningWorld& world_;
};

// Only removePost leaves a trace. The loading methods drop their callbacks unanswered, so an
// opening that waited for a load would not get on.
class OpeningProfiles final : public ProfilePorts::Profiles {
  public:
    explicit OpeningProfiles(OpeningWorld& world) : world_(world) {}
    void reloadUser(const std::shared_ptr<User>&, std::function<void(const std::shared_ptr<User>&)>,
                    ProfileBlockFlow::Failed) override {}
    bool isLoading() override { return false; }
    std::optional<Posts> cachedPosts(std::optional<std::int64_t>) override { return {}; }
    void loadPosts(std::int64_t, std::int64_t, std::function<void(const Posts&, bool)>,
                   ProfileBlockFlow::Failed, std::function<bool()>) override {}
    // Records whose kept posts were asked for as well as the post, with 0 in place of a missing
    // identifier.
    std::optional<Posts> removePost(const std::shared_ptr<Post>& post,
                                    std::optional<std::int64_t> userIdentifier) override {
        world_.events.push_back("remove " + std::to_string(post->identifier().value_or(0)) +
                                " of " + std::to_string(userIdentifier.value_or(0)));
        // An empty list is still a value here, unlike the empty optional that cachedPosts returns.
        return Posts{};
    }

  private:
    OpeningWorld& world_;
};

// The two counts differ so that a stamp carrying one of them shows which was read. The rows for
// official accounts pass 2 as the user type.
std::shared_ptr<User> shownUser(std::int64_t identifier, long userType = 0) {
    auto shown = std::make_shared<User>();
    shown->setIdentifier(identifier);
    shown->setUserType(userType);
    shown->setFollowersCount(5);
    shown->setFollowsCount(3);
    return shown;
}

std::shared_ptr<Post> postBy(std::int64_t identifier, std::int64_t author) {
    auto made = std::make_shared<Post>();
    made->setIdentifier(identifier);
    made->setUser(shownUser(author));
    return made;
}

// What the screen gets, as text.
std::string handedOver(const ProfileOpenings::HandOver& handOver) {
    // Flags show up as words only when they are set, so a word missing from the expected text is a
    // check as well: "post 900 prev 5 action 3 handler" also says no scrolling, no keyboard and no
    // news flag.
    if (const auto* opened = std::get_if<PostHandOver>(&handOver))
        return "post " + std::to_string(opened->post ? opened->post->identifier().value_or(0) : 0) +
               " prev " + std::to_string(unsigned(*opened->previousControllerType)) + " action " +
               std::to_string(unsigned(*opened->previousActionType)) +
               (opened->isScrollToBottom ? " bottom" : "") +
               (opened->keyboardIsOpen ? " keyboard" : "") +
               (opened->isFromNotificationView ? " news" : "") +
               (opened->deleteCompleteHandler ? " handler" : "");
    // In the rows type 0 is the likers of a post, 1 whom a user follows and 2 the followers. An
    // unset identifier prints as 0, which gives "users 0 of 0" for likers without a post.
    if (const auto* users = std::get_if<UsersHandOver>(&handOver))
        return "users " + std::to_string(users->type) + " of " +
               std::to_string(users->identifier.value_or(0)) + " prev " +
               std::to_string(unsigned(*users->previousControllerType));
    if (const auto* setting = std::get_if<ProfileSettingHandOver>(&handOver))
        return "setting " +
               std::to_string(setting->user ? setting->user->identifier().value_or(0) : 0);
    // Reached when the hand-over holds none of the three values, as for the liked posts and for an
    // unknown segue.
    return "none";
}

// The inputs come first and the expected results from handOver on. The rows fill the struct by
// position, so moving or inserting a field means changing each row.
struct OpeningCase {
    const char* name;
    const char* segue;
    std::int64_t shown;
    long userType;
    // The post's author (0: no post).
    std::int64_t author;
    // Has two separate effects. The picture and the post's other places turn it into a significant
    // event, while the comments pass it on to the opened screen and do not count.
    bool fromNews;
    std::string handOver;
    // Expected for the lists of users and for the settings. The post screens leave it off and get
    // a delete handler instead.
    bool reloadOnReturn;
    bool significantEvent;
    // Compared in order and in full: an official account's lists expect the count stamp and then
    // the ordinary one, and an unknown segue expects none.
    OpeningEvents stamps;
};

// The 900 in the hand-over texts is the identifier that the test gives its post. For the likers
// the list is of that post, while for followers and follows it is of the shown user, hence "users
// 2 of 42".
const OpeningCase kOpeningCases[] = {
    {"the picture of another's post",
     ProfileOpenings::kPhotoSegue,
     kShownId,
     0,
     kShownId,
     false,
     "post 900 prev 5 action 3 handler",
     false,
     false,
     {openingStamp(UsageEvent::ProfilePostOpened, {{"view_type", 2}})}},
    {"the picture of the member's own post",
     ProfileOpenings::kPhotoSegue,
     kMemberId,
     0,
     kMemberId,
     false,
     "post 900 prev 4 action 3 handler",
     false,
     false,
     {openingStamp(UsageEvent::ProfilePostOpened, {{"view_type", 1}})}},
    {"a picture opened from the news counts for the rating",
     ProfileOpenings::kPhotoSegue,
     kShownId,
     0,
     kShownId,
     true,
     "post 900 prev 5 action 3 handler",
     false,
     true,
     {openingStamp(UsageEvent::ProfilePostOpened, {{"view_type", 2}})}},
    {"the comments scroll down with the keyboard and never count",
     ProfileOpenings::kCommentSegue,
     kShownId,
     0,
     kShownId,
     true,
     "post 900 prev 5 action 2 bottom keyboard news handler",
     false,
     false,
     {openingStamp(UsageEvent::ProfilePostOpened, {{"view_type", 2}})}},
    {"the post's other places",
     ProfileOpenings::kOtherSegue,
     kShownId,
     0,
     kShownId,
     true,
     "post 900 prev 5 action 1 handler",
     false,
     true,
     {openingStamp(UsageEvent::ProfilePostOpened, {{"view_type", 2}})}},
    {"the likers of a post",
     ProfileOpenings::kLikeListSegue,
     kShownId,
     0,
     kShownId,
     false,
     "users 0 of 900 prev 5",
     true,
     false,
     {openingStamp(UsageEvent::ProfileLikersTapped, {{"view_type", 2}, {"user_id", kShownId}})}},
    {"the likers without a post name none",
     ProfileOpenings::kLikeListSegue,
     kMemberId,
     0,
     0,
     false,
     "users 0 of 0 prev 4",
     true,
     false,
     {openingStamp(UsageEvent::ProfileLikersTapped, {{"view_type", 1}, {"user_id", kMemberId}})}},
    {"the followers of another",
     ProfileOpenings::kFollowerListSegue,
     kShownId,
     0,
     0,
     false,
     "users 2 of 42 prev 5",
     true,
     false,
     {openingStamp(UsageEvent::UserProfileFollowersTapped)}},
    {"the member's own followers",
     ProfileOpenings::kFollowerListSegue,
     kMemberId,
     0,
     0,
     false,
     "users 2 of 7 prev 4",
     true,
     false,
     {openingStamp(UsageEvent::OwnProfileFollowersTapped)}},
    {"an official account's followers stamp the count first",
     ProfileOpenings::kFollowerListSegue,
     kShownId,
     2,
     0,
     false,
     "users 2 of 42 prev 5",
     true,
     false,
     {openingStamp(UsageEvent::CelebrityProfileFollowCountTapped,
                   {{"user_id", kShownId}, {"follow_count", "5"}}),
      openingStamp(UsageEvent::UserProfileFollowersTapped)}},
    {"whom another follows",
     ProfileOpenings::kFollowListSegue,
     kShownId,
     0,
     0,
     false,
     "users 1 of 42 prev 5",
     true,
     false,
     {openingStamp(UsageEvent::UserProfileFollowsTapped)}},
    {"whom an official account follows",
     ProfileOpenings::kFollowListSegue,
     kShownId,
     2,
     0,
     false,
     "users 1 of 42 prev 5",
     true,
     false,
     {openingStamp(UsageEvent::CelebrityProfileFollowerCountTapped,
                   {{"user_id", kShownId}, {"follower_count", "3"}}),
      openingStamp(UsageEvent::UserProfileFollowsTapped)}},
    {"whom the member follows",
     ProfileOpenings::kFollowListSegue,
     kMemberId,
     0,
     0,
     false,
     "users 1 of 7 prev 4",
     true,
     false,
     {openingStamp(UsageEvent::OwnProfileFollowsTapped)}},
    {"the liked posts set nothing",
     ProfileOpenings::kLikePostListSegue,
     kMemberId,
     0,
     0,
     true,
     "none",
     false,
     false,
     {openingStamp(UsageEvent::ProfileLikedPostsTapped)}},
    {"the settings get the shown member",
     ProfileOpenings::kSettingProfileSegue,
     kMemberId,
     0,
     0,
     false,
     "setting 7",
     true,
     false,
     {openingStamp(UsageEvent::ProfileEditTapped)}},
    {"another segue is left alone",
     "Elsewhere",
     kShownId,
     0,
     kShownId,
     true,
     "none",
     false,
     false,
     {}},
};

class ProfileOpeningsTest : public testsupport::Fixture,
                            public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ProfileOpeningsTest, HandsOverAndStamps) {
    const OpeningCase& c = GetParam();
    OpeningWorld world;
    auto openings = std::make_shared<ProfileOpenings>(ProfileOpenings::Ports{
        std::make_shared<sharedfakes::MemberFake>(kMemberId), std::make_shared<OpeningLog>(world),
        std::make_shared<OpeningProfiles>(world)});
    // An author of 0 becomes a null post. The reload callback is empty, yet the post rows still
    // expect a delete handler.
    const auto opening = openings->open(c.segue, shownUser(c.shown, c.userType),
                                        c.author ? postBy(900, c.author) : nullptr, c.fromNews, {});
    EXPECT_EQ(handedOver(opening.handOver), c.handOver);
    EXPECT_EQ(opening.reloadOnReturn, c.reloadOnReturn);
    EXPECT_EQ(opening.significantEvent, c.significantEvent);
    // The whole list is compared, so a stray stamp or a removal during the opening fails the row.
    EXPECT_EQ(world.events, c.stamps);
}

INSTANTIATE_TEST_SUITE_P(Segues, ProfileOpeningsTest, ::testing::ValuesIn(kOpeningCases),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "the member's own followers" becomes
                             // "the_member_s_own_followers". Two rows must still differ after the
                             // replacement.
                             std::string name = info.param.name;
                             // The cast below is needed because std::isalnum is undefined for
                             // negative values, which a plain char can hold.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

class ProfileOpeningsDeleteTest : public testsupport::Fixture {};

// A post deleted on the opened screen leaves the shown user's kept posts once, and nothing
// happens once the profile has gone.
TEST_F(ProfileOpeningsDeleteTest, DeletedPostLeavesTheKeptPostsOnce) {
    OpeningWorld world;
    auto openings = std::make_shared<ProfileOpenings>(ProfileOpenings::Ports{
        std::make_shared<sharedfakes::MemberFake>(kMemberId), std::make_shared<OpeningLog>(world),
        std::make_shared<OpeningProfiles>(world)});
    const auto deleted = postBy(900, kShownId);
    // Returns a copy of the handler that outlives the opening. The stamp of the opening itself is
    // cleared first, so that only what the handler does is left in the list.
    auto open = [&] {
        auto opening = openings->open(ProfileOpenings::kPhotoSegue, shownUser(kShownId), deleted,
                                      false, [&world] { world.events.push_back("reload"); });
        world.events.clear();
        return std::get<PostHandOver>(opening.handOver).deleteCompleteHandler;
    };
    auto handler = open();
    handler(deleted);
    handler(deleted);
    // The second call adds nothing, and the order counts: the post leaves the kept posts before
    // the reload runs.
    EXPECT_EQ(world.events, (OpeningEvents{"remove 900 of 42", "reload"}));

    // A handler that has not fired yet, so its silence below cannot come from the rule that it
    // acts once.
    auto late = open();
    // Drops the test's only reference. A handler that kept the object alive would still remove the
    // post and reload here.
    openings.reset();
    late(deleted);
    EXPECT_TRUE(world.events.empty());
}

}  // namespace
