#include "app/social/LRVLikeButton.h"

#include <gtest/gtest.h>

#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAccountTestSupport.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/Post.h"
#include "app/social/LRVLikeButtonDelegate.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/ui/ViewController.h"
#include "support/StandInService.h"

namespace {

using testsupport::CannedResponse;

// Keeps the flag of each delegate call in order, so a test can tell no call (an empty vector) from
// a call with false.
struct LikeButtonListener : LRVLikeButtonDelegate {
    std::vector<bool> loginAsked;
    std::vector<bool> selected;
    void likeButtonNeedsLogin(LRVLikeButton&, bool on) override { loginAsked.push_back(on); }
    void likeButtonDidSelectOn(LRVLikeButton&, bool on) override { selected.push_back(on); }
};

class LRVLikeButtonTest : public uikittest::WindowFixture {
  protected:
    testsupport::StandInService service;
    std::shared_ptr<LRVLikeButton> button =
        std::make_shared<LRVLikeButton>(ui::Rect(20, 60, 70, 26));
    std::shared_ptr<LikeButtonListener> listener = std::make_shared<LikeButtonListener>();
    std::shared_ptr<Post> post =
        Post::initWithDictionary({{"identifier", 500}, {"user", {{"identifier", 77}}}});

    void SetUp() override {
        WindowFixture::SetUp();
        service.useForAllEndpoints();
        service.route("POST", "/service/incentive/add/v1", CannedResponse::json({{"status", 1}}));
        // The button is made in code, so the step that follows loading from a nib has to be called
        // by hand before the button is used.
        button->awakeFromNib();
        button->setDelegate(listener);
        button->setAccessibilityLabel("Like");
        root->view()->addSubview(button);
    }
    // The loop below calls this once per case for the same path, and relies on the latest canned
    // answer being the one served.
    void answerLike(int result, int status = 200) {
        service.route("POST", "/service/likes/add/v1",
                      CannedResponse::json(
                          {{"status", 1}, {"likes", {{"result", result}, {"count", 4}}}}, status));
    }
    // Counts by path, so a request to another endpoint, such as the incentive one routed in SetUp,
    // does not disturb the number.
    std::size_t likeRequests() {
        std::size_t n = 0;
        for (const auto& request : service.requests())
            n += request.path == "/service/likes/add/v1";
        return n;
    }
};

TEST_F(LRVLikeButtonTest, AMembersTapShowsTheStateAtOnceThenTheAnswers) {
    accounttest::becomeMember(42);
    button->setPost(post);
    EXPECT_FALSE(button->on());
    struct Case {
        int result;
        int status;
        bool shown;
        std::vector<bool> told;
    };
    const std::vector<Case> cases = {
        {1, 200, true, {true}},    // liked
        {0, 200, false, {false}},  // the service says not liked
        {1, 500, false, {}},       // a failure puts the old state back, silently
    };
    for (const auto& c : cases) {
        // The post itself stays not liked, so setting it again turns the button off. Without this
        // the second case would start from the on state left by the first, and its tap would mean
        // the opposite.
        button->setPost(post);
        listener->selected.clear();
        answerLike(c.result, c.status);
        const auto before = likeRequests();
        window->tap(centreOf(*button));
        // Read before the run loop turns, so this is the state set by the tap itself, even in the
        // cases whose answer later turns the button off.
        EXPECT_TRUE(button->on());
        EXPECT_FALSE(button->isUserInteractionEnabled());
        window->tap(centreOf(*button));  // taps while sending do not arrive
        ASSERT_TRUE(runUntil([&] { return button->isUserInteractionEnabled(); }));
        // Two taps were made but one request went out, because the button takes no touches until
        // the answer has arrived.
        EXPECT_EQ(likeRequests(), before + 1);
        EXPECT_EQ(button->on(), c.shown) << c.result << " " << c.status;
        EXPECT_EQ(listener->selected, c.told);
        EXPECT_FALSE(post->liked());  // the delegate, not the button, changes the post
    }
}

TEST_F(LRVLikeButtonTest, ADeviceOnlyTapAsksForRegistrationAndSendsNothing) {
    accounttest::storeDeviceOnly();
    LRVAccountManager::currentAccount().updateAccountWithTransactionIgnoreErrors(
        [](LRVMutableUserAccount& m) { m.setLevel(0); });
    button->setPost(post);
    window->tap(centreOf(*button));
    EXPECT_FALSE(button->on());
    // The flag is the state the tap was asking for, true, while the button itself stays off.
    EXPECT_EQ(listener->loginAsked, std::vector<bool>{true});
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(LRVLikeButtonTest, WithoutAPostATapDoesNothingAndAPostShowsItsState) {
    accounttest::becomeMember(42);
    window->tap(centreOf(*button));
    EXPECT_FALSE(button->on());
    EXPECT_TRUE(service.requests().empty());
    // The post is marked before it is handed over, as the button takes its state from the post in
    // setPost.
    post->setLiked(true);
    button->setPost(post);
    EXPECT_TRUE(button->on());
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Like");
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal),
              graphics::Color::rgb(0.87, 0.33, 0.44));
    EXPECT_EQ(button->backgroundImageResizeInsets(), (graphics::EdgeInsets{0, 30, 0, 10}));
    EXPECT_TRUE(service.requests().empty());
}

}  // namespace
