// What a screen hands the screen its segue opens: for each segue, the source screen as the
// segue finds it and the sender it is performed with, and what the destination, made from its
// scene, has received once the source prepared it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/SettingMailChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/friends/AuthenticationSMSSendViewController.h"
#include "app/friends/AuthenticationSMSViewController.h"
#include "app/news/OfficialNewsViewController.h"
#include "app/news/OtherMenuViewController.h"
#include "app/profile/LRVProfileViewController.h"
#include "app/profile/ProfileSettingViewController.h"
#include "app/profile/UsersViewController.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/RegisteredScenesFixture.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/timeline/PostViewController.h"
#include "app/timeline/TimelineDataManager.h"
#include "app/timeline/TimelineViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

// Runs a table of segues against real screens. Each row names a storyboard, a source scene and a
// segue, and brings one function that readies the source and answers the sender, and another that
// inspects the destination. The test finds the destination scene among the registered segues,
// makes both screens, readies the source, lets it prepare the segue and then runs the row's
// checks. That order matters, since the source can hand on only what it already holds.
class SegueHandOversTest : public shelltest::RegisteredScenesFixture {};

using Sender = std::function<ui::SegueSender(ui::ViewController& source)>;
using Check = std::function<void(ui::ViewController& destination)>;

// Readies a source of class `Screen` and answers the sender.
template <class Screen>
Sender from(std::function<ui::SegueSender(Screen&)> ready) {
    // The wrapper hides the screen class, so rows for different screens fit one table type. The
    // cast happens when the row runs, and a source of another class gives null instead of an
    // exception.
    return [ready](ui::ViewController& source) {
        auto* screen = dynamic_cast<Screen*>(&source);
        if (!screen) {
            // An ASSERT macro cannot be used in a function that returns a value, so the failure is
            // recorded and an empty sender returned. The row then carries on with that sender.
            ADD_FAILURE() << "the source is another screen";
            return ui::SegueSender();
        }
        return ready(*screen);
    };
}

// For rows whose source needs no setting up: the captured sender is answered whatever the source
// is.
Sender just(ui::SegueSender sender) {
    return [sender](ui::ViewController&) { return sender; };
}

// Checks a destination of class `Screen`.
template <class Screen>
Check expect(std::function<void(Screen&)> check) {
    return [check](ui::ViewController& destination) {
        auto* screen = dynamic_cast<Screen*>(&destination);
        // Leaves only this lambda: the row's own checks are skipped, and the loop goes on to the
        // next row.
        ASSERT_NE(screen, nullptr) << "the destination is another screen";
        check(*screen);
    };
}

// The tag is how a tapped button tells its source screen which row it belongs to.
std::shared_ptr<ui::Button> buttonWithTag(long tag) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTag(tag);
    return button;
}

std::shared_ptr<User> userWithIdentifier(std::int64_t identifier) {
    auto user = std::make_shared<User>();
    user->setIdentifier(identifier);
    return user;
}

// The storyboard, source and segue together pick one registered segue; the name only labels
// failures.
struct Case {
    const char* name;
    const char* storyboard;
    const char* source;
    const char* segue;
    // Readies the source as the segue finds it and answers the sender it is performed with.
    Sender sender;
    // Run after the source has prepared the segue, on the destination it was given.
    Check check;
};

const char* kMain = "MainStoryboard";

// Returned from a function, so the table and its senders are built when the test runs. The
// functions inside each row run later still, once that row's screens exist.
std::vector<Case> cases() {
    using Timeline = TimelineViewController;
    using Profile = LRVProfileViewController;
    using Users = UsersViewController;
    using MailMenu = SettingMailChangerViewController;
    using MailCheck = SettingMailCheckViewController;
    using CodeSending = AuthenticationSMSSendViewController;
    return {
        {"a post opened from a link", kMain, TimelineScenes::kTimelineIdentifier, "DirectOpenPost",
         just(std::int64_t{55}), expect<PostViewController>([](PostViewController& post) {
             EXPECT_EQ(post.identifier(), 55);
             EXPECT_EQ(post.previousControllerType(), PreviousControllerType::DirectOpen);
             // The sender carries only the number 55, so the post object itself stays null.
             EXPECT_EQ(post.post(), nullptr);
         })},
        {"a post's likers opened from a link", kMain, TimelineScenes::kTimelineIdentifier,
         "DirectOpenLikeList", just(77), expect<Users>([](Users& users) {
             // The same list screen serves likes and follows, so the type says how to read the
             // identifier: 77 is a post here, while 31 in the follows row is a member.
             EXPECT_EQ(users.type(), Users::kTypeLikes);
             EXPECT_EQ(users.identifier(), 77);
             EXPECT_EQ(users.previousControllerType(), PreviousControllerType::DirectOpen);
         })},
        {"a member opened from a link", kMain, TimelineScenes::kTimelineIdentifier,
         "DirectOpenUser", just(12), expect<Profile>([](Profile& profile) {
             // The sender is a bare number, yet the profile receives a user object that carries
             // it.
             ASSERT_TRUE(profile.user());
             EXPECT_EQ(profile.user()->identifier(), 12);
             EXPECT_TRUE(profile.transNavi());
             EXPECT_EQ(profile.previousControllerType(), PreviousControllerType::DirectOpen);
             // The products tab asked for is a seller's only; a member from a link is no seller.
             EXPECT_EQ(profile.selectedTabType(), 0u);
         })},
        {"a mention in the timeline", kMain, TimelineScenes::kTimelineIdentifier, "MentionProfile",
         just(13), expect<Profile>([](Profile& profile) {
             ASSERT_TRUE(profile.user());
             EXPECT_EQ(profile.user()->identifier(), 13);
             // Tells this row from the link row above, which opens the same kind of screen but
             // reports DirectOpen.
             EXPECT_EQ(profile.previousControllerType(), PreviousControllerType::Timeline);
         })},
        {"a post's like count in the timeline", kMain, TimelineScenes::kTimelineIdentifier,
         "LikeList", from<Timeline>([](Timeline& timeline) {
             // Replaces the list held by the shared manager, so the posts set here are not
             // confined to this source screen.
             TimelineDataManager::sharedManager().timeLineItems() = {
                 Post::initWithDictionary({{"identifier", 40}}),
                 Post::initWithDictionary({{"identifier", 41}})};
             // Asked for only after the posts are in place, so that loading the view cannot run
             // ahead of them.
             timeline.view();
             // Tag 1 stands for the second post, counting from zero. Using the second one shows
             // that the tag is really read, since tag 0 would lead to post 40.
             return ui::SegueSender(buttonWithTag(1));
         }),
         expect<Users>([](Users& users) {
             EXPECT_EQ(users.type(), Users::kTypeLikes);
             // Button tag 1 selects index 1 of the posts 40 and 41, which gives 41.
             EXPECT_EQ(users.identifier(), 41);
             EXPECT_EQ(users.previousControllerType(), PreviousControllerType::Timeline);
         })},
        {"a mention in a post", kMain, TimelineScenes::kPostIdentifier, "MentionProfile", just(14),
         expect<Profile>([](Profile& profile) {
             ASSERT_TRUE(profile.user());
             EXPECT_EQ(profile.user()->identifier(), 14);
             EXPECT_TRUE(profile.transNavi());
         })},
        {"a member's follows from the profile", kMain, ProfileScenes::kProfileIdentifier,
         "FollowList", from<Profile>([](Profile& profile) {
             // The sender is empty in this row, so the member has to come from the profile itself
             // and must be set before the segue is prepared.
             profile.prepareWithUser(userWithIdentifier(31));
             return ui::SegueSender();
         }),
         expect<Users>([](Users& users) {
             EXPECT_EQ(users.type(), Users::kTypeFollows);
             EXPECT_EQ(users.identifier(), 31);
             EXPECT_EQ(users.previousControllerType(), PreviousControllerType::UserProfile);
         })},
        {"the profile's settings", kMain, ProfileScenes::kProfileIdentifier, "SettingProfile",
         from<Profile>([](Profile& profile) {
             profile.prepareWithUser(userWithIdentifier(32));
             return ui::SegueSender();
         }),
         expect<ProfileSettingViewController>([](ProfileSettingViewController& setting) {
             // Guards the dereference on the next line.
             ASSERT_TRUE(setting.user());
             EXPECT_EQ(setting.user()->identifier(), 32);
         })},
        {"the second news item from the menu", OtherMenuViewController::kStoryboardName,
         OtherMenuViewController::kStoryboardIdentifier, "OfficialNews", just(2),
         expect<OfficialNewsViewController>(
             [](OfficialNewsViewController& news) { EXPECT_EQ(news.openType(), 2u); })},
        {"the address row of the mail menu", SettingMailBaseViewController::kStoryboardName,
         MailMenu::kStoryboardIdentifier, "SettingMailChecker", from<MailMenu>([](MailMenu& menu) {
             // The address lives in the menu, while the sender says only which row was chosen:
             // true for the address, false for the password.
             menu.setMailAddress("ann@example.com");
             return ui::SegueSender(true);
         }),
         expect<MailCheck>([](MailCheck& check) {
             EXPECT_TRUE(check.addressDispFlg());
             // The address is handed over for both rows; only the flag differs.
             EXPECT_EQ(check.mailAddress(), "ann@example.com");
         })},
        {"the password row of the mail menu", SettingMailBaseViewController::kStoryboardName,
         MailMenu::kStoryboardIdentifier, "SettingMailChecker", from<MailMenu>([](MailMenu& menu) {
             menu.setMailAddress("ann@example.com");
             return ui::SegueSender(false);
         }),
         expect<MailCheck>([](MailCheck& check) {
             // Same source, segue and address as the row above, so the false sender alone accounts
             // for this result.
             EXPECT_FALSE(check.addressDispFlg());
             EXPECT_EQ(check.mailAddress(), "ann@example.com");
         })},
        {"the code entry once the code was sent",
         AuthenticationSMSBaseViewController::kStoryboardName, CodeSending::kStoryboardIdentifier,
         CodeSending::kCodeSegue, from<CodeSending>([](CodeSending& sending) {
             // Both values are read from the source, as the sender is empty. They differ from each
             // other, so a swap would fail the checks.
             sending.setPhoneNumber("09012345678");
             sending.setAuthKey("key-1");
             return ui::SegueSender();
         }),
         expect<AuthenticationSMSViewController>([](AuthenticationSMSViewController& code) {
             EXPECT_EQ(code.phoneNumber(), "09012345678");
             EXPECT_EQ(code.authKey(), "key-1");
         })},
    };
}

TEST_F(SegueHandOversTest, EachSegueHandsItsDestinationWhatTheSourceSelected) {
    for (const auto& c : cases()) {
        // Adds the row's name to failures, including those raised inside its sender and check
        // functions.
        SCOPED_TRACE(c.name);
        std::optional<std::string> destinationScene;
        // All three fields must match, because an identifier alone is not unique: MentionProfile
        // leaves both the timeline and the post screen. The loop does not stop at a match, so the
        // last matching record would win.
        for (const auto& record : ui::Storyboard::registeredSegues())
            if (record.storyboard == c.storyboard && record.source == c.source &&
                record.identifier == c.segue)
                destinationScene = record.destination;
        // Fatal in the test body itself, so the rows after this one do not run.
        ASSERT_TRUE(destinationScene) << "no segue " << c.segue;
        auto storyboard = ui::Storyboard::storyboardWithName(c.storyboard);
        ASSERT_TRUE(storyboard);
        auto source = storyboard->instantiateViewControllerWithIdentifier(c.source);
        // Made from the same storyboard as the source, so both scenes of a row must belong to it.
        // Each row gets a fresh pair of screens.
        auto destination = storyboard->instantiateViewControllerWithIdentifier(*destinationScene);
        ASSERT_TRUE(source && destination);
        // Has to come before the preparation below, because this call also fills in the source.
        const ui::SegueSender sender = c.sender(*source);
        // The preparation is called directly and the segue is not performed, so the checks see
        // what the source handed over without a transition.
        source->prepareForSegue(std::make_shared<ui::StoryboardSegue>(c.segue, source, destination),
                                sender);
        c.check(*destination);
    }
}

}  // namespace
