/*
 * Runs the block item of a profile's menu through ProfileBlockFlow, with every port replaced by a
 * fake that writes what it was asked into one shared event list. The fakes keep the flow's
 * callbacks instead of answering, so the test decides when the guest finishes signing up, the
 * member says yes and the service replies. Each table row describes one such course and the exact
 * events it must leave, in order. A call too many, one missing or two swapped therefore fails the
 * row.
 */
#include "app/profile/ProfileBlockFlow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/service/SignedInMember.h"
#include "app/uikit/WindowOverlay.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/SharedPortFakes.h"
#include "support/TestFixture.h"

namespace {

using Events = std::vector<std::string>;

// Both the expected rows and FakeLog build their text here, so the comparison does not depend on
// how Json prints its keys. Null attributes add nothing after the event code.
std::string stamped(UsageEvent event, const Json& attributes = Json()) {
    return "stamp " + usageEventCode(event) + (attributes.is_null() ? "" : " " + attributes.dump());
}

// What every fake did, in order, and the answers they still hold.
struct World {
    Events events;
    // Read by FakeMember at each call, so changing it midway turns the guest into a member for the
    // flow's next question.
    bool member = true;
    bool signsUp = false;
    // Empty until the flow asks for confirmation. The test uses that to tell whether there is a
    // question to answer.
    std::function<void()> yes;
    std::function<void()> registered;
    ProfileBlockFlow::Blocked answer;
    ProfileBlockFlow::Failed failed;
};

// Member 7 while `world.member` holds, a device-only user otherwise.
class FakeMember final : public SignedInMember {
  public:
    explicit FakeMember(World& world) : world_(world) {}
    bool isMember() override { return world_.member; }
    std::optional<std::int64_t> identifier() override {
        return world_.member ? std::optional<std::int64_t>(7) : std::nullopt;
    }
    std::optional<std::string> token() override {
        return world_.member ? std::optional<std::string>("token") : std::nullopt;
    }
    // A guest is nobody, so even identifier 7 is not self until membership holds.
    bool isSelf(const Json& identifier) override { return world_.member && identifier == 7; }
    std::shared_ptr<const MemberSession> session() override { return sessions.current(); }
    void addObserver(const std::shared_ptr<SignedInMemberObserver>&) override {}
    void removeObserver(const SignedInMemberObserver*) override {}
    // Gets a function rather than a value, so the identifier can be asked for again after a
    // sign-up.
    sharedfakes::SessionsFake sessions{[this] { return identifier(); }};

  private:
    World& world_;
};

class FakeBlocks final : public ProfileBlockFlow::Blocks {
  public:
    explicit FakeBlocks(World& world) : world_(world) {}
    void add(std::int64_t identifier, ProfileBlockFlow::Blocked done,
             ProfileBlockFlow::Failed failed) override {
        hold("add", identifier, std::move(done), std::move(failed));
    }
    void remove(std::int64_t identifier, ProfileBlockFlow::Blocked done,
                ProfileBlockFlow::Failed failed) override {
        hold("remove", identifier, std::move(done), std::move(failed));
    }

  private:
    // Notes the request and keeps its two callbacks without calling either. A second request would
    // replace the callbacks of the first, and each case makes at most one.
    void hold(const std::string& what, std::int64_t identifier, ProfileBlockFlow::Blocked done,
              ProfileBlockFlow::Failed failed) {
        world_.events.push_back(what + " " + std::to_string(identifier));
        world_.answer = std::move(done);
        world_.failed = std::move(failed);
    }
    World& world_;
};

// The block's progress keeps the window visible behind it.
class FakeOverlay final : public WindowOverlay {
  public:
    explicit FakeOverlay(World& world) : world_(world) {}
    // Any mask but Clear is written as a different text, which no row expects, so a change of mask
    // fails the test.
    void showProgress(Mask mask) override {
        world_.events.push_back(mask == Mask::Clear ? "progress" : "progress of another mask");
    }
    // No row lists a dismiss, so a flow that called it would fail its case.
    void dismiss() override { world_.events.push_back("dismiss"); }
    void showError(const std::string& message) override {
        world_.events.push_back("error " + message);
    }
    // Writes only the code: the failure the test sends has code 3 and appears as "error 3".
    void showError(const foundation::Error& error) override {
        world_.events.push_back("error " + std::to_string(error.code));
    }
    void showSuccess(const std::string& message) override {
        world_.events.push_back("success " + message);
    }

  private:
    World& world_;
};

class FakeLog final : public UsageLogPort {
  public:
    explicit FakeLog(World& world) : world_(world) {}
    void stamp(UsageEvent event, const Json& attributes) override {
        world_.events.push_back(stamped(event, attributes));
    }

  private:
    World& world_;
};

class FakeScreen final : public ProfileBlockFlow::Screen {
  public:
    explicit FakeScreen(World& world) : world_(world) {}
    void confirmBlock(std::function<void()> yes) override {
        world_.events.push_back("confirm");
        world_.yes = std::move(yes);
    }
    void askRegistration(std::function<void()> done) override {
        world_.events.push_back("sign up");
        world_.registered = std::move(done);
    }
    // The end of the follow is added only when the flow says so. A block the service confirms
    // reads "blocked yes, follow ended", and one it did not keep reads "blocked no".
    void showBlocked(bool blocked, bool endsFollow) override {
        world_.events.push_back(std::string("blocked ") + (blocked ? "yes" : "no") +
                                (endsFollow ? ", follow ended" : ""));
    }
    void reloadUserProfileAndDataSource() override { world_.events.push_back("reload"); }

  private:
    World& world_;
};

// One tap on the menu's block item, as far as the member and the service take it.
struct BlockCase {
    const char* name;
    bool member;
    // Whether the profile is already blocked when the item is tapped, which makes the tap an
    // unblock instead of a block.
    bool blocked;
    // A guest's sign-up: closed, and whether the guest became a member by it.
    bool signUpCloses;
    bool signsUp;
    // Counts only if the flow has asked for confirmation. The guest who closes the sign-up has
    // true here and still sends nothing.
    bool saysYes;
    // The service: no answer, the blocked state it holds, or a failure.
    enum { None, Blocked, NotBlocked, Fails } service;
    // The screen goes away before the member says yes.
    bool screenGoes;
    Events events;
};

// The blocked profile is 42 and the member who blocks it is 7. The table below copies this value
// while it is initialized, so this constant must stay above it.
const Json kBlockedBy7 = {{"block_user_id", 42}, {"block_owner_user_id", 7}};

// Rows are filled by position, so a new field in BlockCase shifts every row. An unblock goes
// straight to the service, with no question and no tap stamp. A block stamps the tap, asks, and
// sends only after yes; its second stamp follows any answer that is not a failure. A guest's tap
// is stamped only after the sign-up has made a member, and that path alone ends in a reload.
const BlockCase kCases[] = {
    {"a member unblocks at once",
     true,
     true,
     false,
     false,
     false,
     BlockCase::NotBlocked,
     false,
     {"progress", "remove 42", "blocked no"}},
    {"an unblock that fails shows why",
     true,
     true,
     false,
     false,
     false,
     BlockCase::Fails,
     false,
     {"progress", "remove 42", "error 3"}},
    {"a member blocks after yes",
     true,
     false,
     false,
     false,
     true,
     BlockCase::Blocked,
     false,
     {stamped(UsageEvent::ProfileBlockTapped), "confirm", "progress", "add 42",
      "blocked yes, follow ended", stamped(UsageEvent::ProfileBlocked, kBlockedBy7)}},
    {"a member who says no sends nothing",
     true,
     false,
     false,
     false,
     false,
     BlockCase::None,
     false,
     {stamped(UsageEvent::ProfileBlockTapped), "confirm"}},
    {"a block that fails shows why and stamps no block",
     true,
     false,
     false,
     false,
     true,
     BlockCase::Fails,
     false,
     {stamped(UsageEvent::ProfileBlockTapped), "confirm", "progress", "add 42", "error 3"}},
    {"a block the service did not keep ends no follow",
     true,
     false,
     false,
     false,
     true,
     BlockCase::NotBlocked,
     false,
     {stamped(UsageEvent::ProfileBlockTapped), "confirm", "progress", "add 42", "blocked no",
      stamped(UsageEvent::ProfileBlocked, kBlockedBy7)}},
    {"no progress once the screen has gone",
     true,
     false,
     false,
     false,
     true,
     BlockCase::None,
     true,
     {stamped(UsageEvent::ProfileBlockTapped), "confirm"}},
    {"a guest signs up, blocks and sees the profile again",
     false,
     false,
     true,
     true,
     true,
     BlockCase::Blocked,
     false,
     {"sign up", stamped(UsageEvent::ProfileBlockTapped), "confirm", "progress", "add 42",
      "blocked yes, follow ended", stamped(UsageEvent::ProfileBlocked, kBlockedBy7), "reload"}},
    {"a guest who closes the sign-up blocks nothing",
     false,
     false,
     true,
     false,
     true,
     BlockCase::None,
     false,
     {"sign up"}},
    {"a guest still signing up blocks nothing yet",
     false,
     false,
     false,
     false,
     true,
     BlockCase::None,
     false,
     {"sign up"}},
};

class ProfileBlockFlowTest : public testsupport::Fixture,
                             public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ProfileBlockFlowTest, BlockItem) {
    const BlockCase& c = GetParam();
    // Declared before the fakes and the flow so that it is destroyed after them, because each fake
    // holds a reference to it.
    World world;
    world.member = c.member;
    auto screen = std::make_shared<FakeScreen>(world);
    auto flow = std::make_shared<ProfileBlockFlow>(
        ProfileBlockFlow::Ports{
            std::make_shared<FakeMember>(world), std::make_shared<FakeBlocks>(world),
            std::make_shared<FakeOverlay>(world), std::make_shared<FakeLog>(world)},
        screen);
    flow->blockItemChosen(42, c.blocked);
    if (c.signUpCloses) {
        ASSERT_TRUE(world.registered);
        // Membership must be set before the callback runs, since the flow looks at it there to
        // decide between going on and stopping.
        world.member = c.signsUp;
        world.registered();
    }
    if (c.screenGoes)
        screen.reset();
    // By now the screen may be gone, but the stored yes can still be called. The flow must notice
    // this, and the row expects nothing after "confirm".
    if (c.saysYes && world.yes)
        world.yes();
    // A callback is set only if a request was sent, so rows that stop earlier pass through here
    // without an answer.
    if (c.service == BlockCase::Fails && world.failed)
        world.failed(foundation::Error("LRVErrorDomain", 3));
    else if (c.service != BlockCase::None && world.answer)
        world.answer(c.service == BlockCase::Blocked, 42);
    EXPECT_EQ(world.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileBlockFlowTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "a
                             // member unblocks at once" becomes "a_member_unblocks_at_once". The
                             // results must also differ from each other. The cast is needed
                             // because isalnum is undefined for negative values.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
