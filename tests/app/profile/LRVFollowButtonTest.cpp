/*
 * Checks a follow button that changes at once when tapped and then takes the state the service
 * answers. The fixture gives it a member, a delegate that records what it hears, and a user who is
 * not followed. Tests script the follow reply, tap or call `setOn`, and wait for either the
 * delegate or the return of interaction. Success reaches the delegate, while a failure only puts
 * the button back.
 */
#include "app/profile/LRVFollowButton.h"

#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "app/profile/LRVFollowButtonDelegate.h"
#include "app/profile/ProfilePorts.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/User.h"
#include "app/shell/ProfilePortAdapters.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

using testsupport::CannedResponse;

// A button as the profile screens make it.
std::shared_ptr<LRVFollowButton> madeButton() {
    const auto ports = ProfilePortAdapters::make();
    return std::make_shared<LRVFollowButton>(ports.member, ports.relations);
}

// Keeps every answer in order, so tests can tell a second answer from the first and see that none
// came.
struct FollowDelegate : LRVFollowButtonDelegate {
    std::vector<bool> answers;
    void followButtonDidSelectOn(bool on) override { answers.push_back(on); }
};

class LRVFollowButtonTest : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVFollowButton> button = madeButton();
    std::shared_ptr<FollowDelegate> delegate = std::make_shared<FollowDelegate>();
    std::shared_ptr<User> user = User::initWithDictionary(profiletest::userJSON(42, "Ann"));

    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        accounttest::becomeMember(7);
        button->setUp();
        button->setDelegate(delegate);
        button->setUser(user);
    }
    void answerFollow(int result) {
        // Routing the same path again replaces the reply, which lets one test go from result 1 to
        // result 0.
        service.route(
            "POST", "/service/follows/follow/v2",
            CannedResponse::json({{"status", 1}, {"follows", {{"result", result}, {"count", 6}}}}));
    }
};

TEST_F(LRVFollowButtonTest, ShowsTheAnsweredStateAndTellsTheDelegate) {
    EXPECT_FALSE(button->on());
    EXPECT_EQ(button->accessibilityLabel(), "Follow");
    answerFollow(1);
    button->tapSelf();
    // The button is already on although no reply has been handled; the wait for the delegate below
    // is what brings the answered state.
    EXPECT_TRUE(button->on());
    EXPECT_FALSE(button->isUserInteractionEnabled()) << "busy until the answer";
    ASSERT_TRUE(runUntil([&] { return !delegate->answers.empty(); }));
    EXPECT_TRUE(button->on());
    EXPECT_TRUE(button->isUserInteractionEnabled());
    EXPECT_EQ(button->accessibilityLabel(), "Following");
    EXPECT_EQ(delegate->answers, std::vector<bool>{true});
    // Later matches overwrite earlier ones, so this ends as the last follow request sent.
    std::optional<testsupport::RecordedRequest> sent;
    for (const auto& request : service.requests())
        if (request.path == "/service/follows/follow/v2")
            sent = request;
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->formValue("follow"), "1");
    EXPECT_EQ(sent->formValue("userIdentifier"), "42");
    EXPECT_FALSE(user->follow().value_or(false)) << "the button leaves the user to its delegates";

    // A "result" other than 1 leaves the button off.
    answerFollow(0);
    button->setOn(true);
    // The first answer is still in the list, so the wait is for a second entry and not for a
    // non-empty list.
    ASSERT_TRUE(runUntil([&] { return delegate->answers.size() == 2; }));
    EXPECT_FALSE(button->on());
    EXPECT_FALSE(delegate->answers[1]);
}

TEST_F(LRVFollowButtonTest, FailureRevertsWithoutTellingTheDelegate) {
    service.route("POST", "/service/follows/follow/v2", CannedResponse::json({{"status", 0}}, 500));
    button->tapSelf();
    // The delegate is not told of a failure, so the end of the busy state is the sign that the
    // reply was handled.
    ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }));
    EXPECT_FALSE(button->on());
    EXPECT_TRUE(delegate->answers.empty());
}

TEST_F(LRVFollowButtonTest, DeviceOnlyUsersAndMissingUsersSendNothing) {
    // The user is still set here, so the account level alone has to stop the tap.
    LRVAccountManager::setLevelToROMForced();
    button->tapSelf();
    EXPECT_FALSE(button->on());
    auto bare = madeButton();
    // The member is restored first, so the account level no longer explains why nothing is sent;
    // this button was never given a user.
    accounttest::becomeMember(7);
    bare->setOn(true);
    EXPECT_FALSE(bare->on());
    // Gives a request that was wrongly started time to arrive before the count, which covers both
    // buttons.
    advance(1);
    EXPECT_EQ(service.requestCount(), 0u);
}

}  // namespace
