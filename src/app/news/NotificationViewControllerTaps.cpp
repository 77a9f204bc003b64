// Taps inside a news row (icon, post picture, thumbnail, text link), the pending push action,
// and the destinations the flow opens.

#include "app/news/NoticePostButton.h"
#include "app/news/NotificationViewCell.h"
#include "app/news/NotificationViewController.h"
#include "app/service/User.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+antiDoubleTap.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

// Zero-based positions in the tab bar, used both to select a tab and to index its controllers, so
// they must follow the order in which the tabs are installed: 3 is the fourth tab.
constexpr long kPopularTab = 1;
constexpr long kOtherTab = 3;

}  // namespace

void NotificationViewController::pressUser(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        flow_->pressUser(sender->tag());
}

void NotificationViewController::pressTargetPost(const std::shared_ptr<ui::Button>& sender) {
    if (sender)
        flow_->pressTargetPost(sender->tag());
}

// A thumbnail carries two numbers, noticeIndex for the news row and the tag for the post within
// that row, and the flow needs both to find the post.
void NotificationViewController::pressPostButton(const std::shared_ptr<NoticePostButton>& sender) {
    if (sender)
        flow_->pressPostButton(static_cast<long>(sender->noticeIndex()), sender->tag());
}

// Link taps

std::optional<graphics::Color> NotificationViewController::linkLabelColorForLink(
    ui::LinkLabel&, const std::string&) {
    // Both arguments are ignored, so links share one opaque pink, about 232, 18, 125 on a 0 to 255
    // scale.
    return graphics::Color(0.91, 0.07, 0.49, 1);
}

bool NotificationViewController::linkLabelShouldFollowLink(ui::LinkLabel& label,
                                                           const std::string& url) {
    antiDoubleTap::killViewUIEnabledWithDelay(self<NotificationViewController>(), 1.0);
    long row = 0;
    if (auto table = tableView()) {
        // The callback brings the label but no row, so the row is found by comparing label
        // addresses among the visible cells; cells of another class drop out through the failed
        // cast.
        for (const auto& visible : table->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<NotificationViewCell>(visible);
            if (cell && cell->attributedLabel().get() == &label) {
                row = cell->indexPath().row;
                break;
            }
        }
    }
    flow_->followLink(row, url);
    // False keeps the label from opening the URL itself, as the flow has just been given it.
    return false;
}

// Destinations

bool NotificationViewController::open(const NotificationFlow::Destination& destination) {
    using Kind = NotificationFlow::Destination::Kind;
    // The identifier travels as the segue's sender and is read back in prepareForSegue, so the
    // segue names here must match the ones compared there. Of the cases listed, only Wallpapers
    // can answer false.
    switch (destination.kind) {
        case Kind::Profile:
            performSegueWithIdentifier("NotificationProfile", destination.identifier);
            return true;
        case Kind::Post:
            performSegueWithIdentifier("NotificationPostDetail", destination.identifier);
            return true;
        case Kind::Likes:
            performSegueWithIdentifier("NotificationLike", destination.identifier);
            return true;
        case Kind::Comments:
            performSegueWithIdentifier("NotificationComment", destination.identifier);
            return true;
        case Kind::CommentLikes:
            performSegueWithIdentifier("NotificationCommentLike", destination.identifier);
            return true;
        case Kind::PopularTab:
            openPopularTab(destination.fromNews);
            return true;
        case Kind::Wallpapers:
            return openWallpaperGroup(destination.identifier);
    }
    return false;
}

void NotificationViewController::openPopularTab(bool fromNews) {
    auto tabs = tabBarController();
    if (!tabs)
        return;
    tabs->setSelectedIndex(kPopularTab);
    const auto& controllers = tabs->viewControllers();
    // Index 1 exists only from two controllers up, so this bound has to change together with
    // kPopularTab. The tab is already selected by now and stays so on an early return.
    if (controllers.size() <= 1)
        return;
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controllers[kPopularTab]);
    if (!navigation || navigation->viewControllers().empty())
        return;
    auto& popular = *navigation->viewControllers().front();
    if (fromNews)
        Rovinel::setSource("1");
    PublicHandOver handOver;
    // This index belongs to the hand-over struct and is separate from the tab bar position of the
    // same name above.
    handOver.selectedIndex = PublicHandOver::kPopularTab;
    if (fromNews)
        handOver.isFromNotificationView = true;
    ScreenHandOver::give(popular, handOver);
}

// Returns true only once the group has been handed to the root screen of the other tab. False
// means no tab bar, no navigation controller at that position or an empty stack; in the last two
// cases the tab has still been switched.
bool NotificationViewController::openWallpaperGroup(std::int64_t group) {
    auto tabs = tabBarController();
    if (!tabs)
        return false;
    tabs->setSelectedIndex(kOtherTab);
    const auto& controllers = tabs->viewControllers();
    auto navigation =
        controllers.size() > static_cast<std::size_t>(kOtherTab)
            ? std::dynamic_pointer_cast<ui::NavigationController>(controllers[kOtherTab])
            : nullptr;
    if (!navigation || navigation->viewControllers().empty())
        return false;
    // Popping first, without animation, keeps the group from being opened beneath a screen pushed
    // earlier in that tab.
    navigation->popToRootViewControllerAnimated(false);
    auto root = navigation->viewControllers().front();
    ScreenHandOver::give(*root, WallpaperGroupHandOver{group});
    // Run by hand after the hand-over, so that the group is already given when the root's
    // appearance code runs.
    root->viewWillAppear(false);
    return true;
}

// Segues

void NotificationViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                 const ui::SegueSender& sender) {
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    const std::int64_t value = sender.number().value_or(0);
    if (identifier == "NotificationProfile") {
        ProfileHandOver handOver;
        // The profile gets a User built from the identifier alone; a sender without a number gives
        // identifier 0.
        handOver.user = User::initWithDictionary(Json{{"identifier", value}});
        handOver.transNavi = true;
        handOver.previousControllerType = PreviousControllerType::News;
        if (destination)
            ScreenHandOver::give(*destination, handOver);
        Rovinel::setSource("5");
    } else if (identifier == "NotificationPostDetail") {
        PostHandOver handOver;
        handOver.identifier = value;
        handOver.previousControllerType = PreviousControllerType::News;
        handOver.isFromNotificationView = true;
        if (destination)
            ScreenHandOver::give(*destination, handOver);
        Rovinel::setSource("-1");
    } else if (identifier == "NotificationLike" || identifier == "NotificationComment" ||
               identifier == "NotificationCommentLike") {
        // The three user-list segues share one hand-over and differ in this type, which also picks
        // the string for setSource below: NotificationLike gives type 0 and "2",
        // NotificationComment 4 and "4", NotificationCommentLike 3 and "3".
        const unsigned type = identifier == "NotificationLike"      ? 0
                              : identifier == "NotificationComment" ? 4
                                                                    : 3;
        UsersHandOver handOver;
        handOver.type = type;
        handOver.identifier = value;
        handOver.previousControllerType = PreviousControllerType::News;
        handOver.isFromNotificationView = true;
        if (destination)
            ScreenHandOver::give(*destination, handOver);
        Rovinel::setSource(type == 0 ? "2" : type == 4 ? "4" : "3");
    }
}

// Queued push actions

void NotificationViewController::pushHandling(const std::string& type,
                                              std::optional<std::int64_t> withIdentifier) {
    flow_->pushHandling(type, withIdentifier);
    // Set whatever type was passed and even without an identifier, since the flow's handling is
    // not consulted here.
    setIgnoreReload(true);
}

void NotificationViewController::pushHandling(const std::string& type,
                                              std::optional<std::int64_t> withPostIdentifier,
                                              std::optional<std::int64_t> withCommentIdentifier) {
    flow_->pushHandling(type, withPostIdentifier, withCommentIdentifier);
    setIgnoreReload(true);
}
