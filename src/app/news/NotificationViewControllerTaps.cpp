// Taps inside a news row (icon, post picture, thumbnail, text link) with their usage
// stamps, the destinations they open, and the pending push action.

#include <charconv>

#include "app/news/NewsTextBuilder.h"
#include "app/news/NoticePostButton.h"
#include "app/news/Notification.h"
#include "app/news/NotificationUser.h"
#include "app/news/NotificationViewCell.h"
#include "app/news/NotificationViewController.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/User.h"
#include "app/social/handover/AccountHandOvers.h"
#include "app/social/handover/ProfileHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UIViewController+antiDoubleTap.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace {

constexpr long kPopularTab = 1;
constexpr long kOtherTab = 3;

std::optional<std::int64_t> identifierOf(const std::shared_ptr<NotificationUser>& user) {
    return user ? user->identifier() : std::nullopt;
}

Json numberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// A link component read as a 64-bit integer; nullopt when it is not one.
std::optional<std::int64_t> integerOf(const std::string& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::int64_t integerOr0(const std::string& text) {
    return integerOf(text).value_or(0);
}

// The values of a tapped item that the icon and post-picture stamps name.
struct TapValues {
    explicit TapValues(const Notification& item)
        : a(static_cast<std::uint64_t>(item.action().value_or(0))),
          u(numberOrNull(identifierOf(item.user()))),
          t(numberOrNull(identifierOf(item.targetUser()))),
          p(numberOrNull(identifierOf(item.firstTargetPost()))),
          c(numberOrNull(item.firstTargetPost() ? item.firstTargetPost()->commentIdentifier()
                                                : std::nullopt)),
          o(item.otherUsersCount().value_or(0)),
          n(item.postsCount().value_or(0)),
          first(item.firstTargetPost()) {}
    std::uint64_t a;
    Json u, t, p, c;
    std::int64_t o, n;
    std::shared_ptr<NotificationUser> first;
};

}  // namespace

Json NotificationViewController::numberNilCheck(const std::optional<std::int64_t>& number) {
    return Json(number.value_or(0));
}

// Icon taps

void NotificationViewController::stampUserTap(const Notification& item) {
    const TapValues values(item);
    const auto& [a, u, t, p, c, o, n, first] = values;
    auto& log = UserLogManager::sharedManager();
    if (selectedIndex_ == 1) {
        switch (a) {
            case 0:
                log.stamp(UsageEvent::NewsFollowedYouTapped,
                          {{"news_o4_tap_type", 1}, {"news_o4_user_id", u}});
                break;
            case 2:
            case 13:
                log.stamp(UsageEvent::NewsCommentOnPostTapped, {{"news_o8_tap_type", 1},
                                                                {"news_o8_comment_user", u},
                                                                {"news_o8_photo_id", p}});
                break;
            case 3:
            case 14:
                log.stamp(UsageEvent::NewsCommentLikedTapped, {{"news_o9_tap_type", 1},
                                                               {"news_o9_comment_like_user", u},
                                                               {"news_o9_photo_id", p},
                                                               {"news_o9_comment_id", c}});
                break;
            case 4:
                log.stamp(UsageEvent::NewsFacebookFriendJoinedTapped,
                          {{"news_o5_tap_type", 1}, {"news_o5_fb_user_id", u}});
                break;
            case 5:
                log.stamp(UsageEvent::NewsTwitterFriendJoinedTapped,
                          {{"news_o6_tap_type", 1}, {"news_o6_tw_user_id", u}});
                break;
            case 7:
                log.stamp(UsageEvent::NewsContactJoinedTapped,
                          {{"news_o7_tap_type", 1}, {"news_o7_tel_user_id", u}});
                break;
            case 8:
                log.stamp(UsageEvent::NewsPostMadePopularTapped,
                          {{"tap_type", 1}, {"photo_id", p}});
                break;
            case 10:
                log.stamp(UsageEvent::NewsMentionTapped, {{"tap_type", 1},
                                                          {"news_reply_user_id", u},
                                                          {"news_reply_photo_id", p},
                                                          {"news_reply_com_id", c}});
                break;
            default:
                break;
        }
        return;
    }
    const Json p12 = first ? p : Json("");
    if (a == 0) {
        log.stamp(
            UsageEvent::FollowingNewsFollowTapped,
            {{"news_f1_follow_user_id", u}, {"news_f1_user_id", t}, {"news_f1_tap_point", 1}});
    } else if (a == 12 && o < 1 && n < 2) {
        log.stamp(UsageEvent::FollowingNewsLikeTapped, {{"news_f2_follow_like_user", u},
                                                        {"news_f2_like_user", t},
                                                        {"news_f2_photo_id", p12},
                                                        {"news_f2_tap_point", 1}});
    } else if (a == 12 && o < 1) {
        log.stamp(UsageEvent::FollowingNewsLikesMoreTapped, {{"news_f2_more_follow_like_user", u},
                                                             {"news_f2_photo_count", n},
                                                             {"news_f2_more_tap_point", 1}});
    } else if (a == 12 && n < 2) {
        log.stamp(UsageEvent::FollowingNewsLikeUsersTapped,
                  {{"news_f2_person_follow_like_user", u},
                   {"news_f2_like_count", NewsTextBuilder::usersCount(o)},
                   {"news_f2_person_like_user", t},
                   {"news_f2_person_photo_id", p12},
                   {"news_f2_person_tap_point", 1}});
    } else if (a == 2 || a == 13) {
        log.stamp(UsageEvent::FollowingNewsCommentTapped, {{"news_f3_tap_type", 4},
                                                           {"news_f3_follow_comment_user", u},
                                                           {"news_f3_comment_user", t},
                                                           {"news_f3_photo_id", p}});
    }
}

void NotificationViewController::pressUser(const std::shared_ptr<ui::Button>& sender) {
    auto item = sender ? itemAt(sender->tag()) : nullptr;
    if (!item)
        return;
    stampUserTap(*item);
    performSegueWithIdentifier("NotificationProfile", identifierOf(item->user()).value_or(0));
}

// Post-picture taps

void NotificationViewController::stampPostTap(const Notification& item) {
    const TapValues values(item);
    const auto& [a, u, t, p, c, o, n, first] = values;
    auto& log = UserLogManager::sharedManager();
    if (selectedIndex_ == 1) {
        if ((a == 2 || a == 13) && o == 0)
            log.stamp(
                UsageEvent::NewsCommentOnPostTapped,
                {{"news_o8_tap_type", 3}, {"news_o8_comment_user", u}, {"news_o8_photo_id", p}});
        else if (a == 2 || a == 13)
            log.stamp(UsageEvent::NewsCommentOnPostUsersTapped, {{"news_o8_person_tap_type", 3},
                                                                 {"news_o8_person_comment_user", u},
                                                                 {"news_o8_person_photo_id", p}});
        else if ((a == 3 || a == 14) && o == 0)
            log.stamp(UsageEvent::NewsCommentLikedTapped, {{"news_o9_tap_type", 3},
                                                           {"news_o9_comment_like_user", u},
                                                           {"news_o9_photo_id", p},
                                                           {"news_o9_comment_id", c}});
        else if (a == 3 || a == 14)
            log.stamp(UsageEvent::NewsCommentLikedUsersTapped,
                      {{"news_o9_person_tap_type", 3},
                       {"news_o9_person_comment_like_user", u},
                       {"news_o9_person_photo_id", p},
                       {"news_o9_person_comment_count", o},
                       {"news_o9_person_comment_id", c}});
        else if (a == 8)
            log.stamp(UsageEvent::NewsPostMadePopularTapped, {{"tap_type", 2}, {"photo_id", p}});
        else if (a == 10)
            log.stamp(UsageEvent::NewsMentionTapped, {{"tap_type", 3},
                                                      {"news_reply_user_id", u},
                                                      {"news_reply_photo_id", p},
                                                      {"news_reply_com_id", c}});
        return;
    }
    const Json u12 = numberNilCheck(identifierOf(item.user()));
    if (a == 12 && o < 1 && n < 2)
        log.stamp(UsageEvent::FollowingNewsLikeTapped, {{"news_f2_follow_like_user", u12},
                                                        {"news_f2_like_user", t},
                                                        {"news_f2_photo_id", p},
                                                        {"news_f2_tap_point", 4}});
    else if (a == 12 && o < 1)
        log.stamp(UsageEvent::FollowingNewsLikesMoreTapped, {{"news_f2_more_follow_like_user", u12},
                                                             {"news_f2_photo_count", n},
                                                             {"news_f2_more_photo_id", p},
                                                             {"news_f2_more_tap_point", 3}});
    else if (a == 12 && n < 2)
        log.stamp(UsageEvent::FollowingNewsLikeUsersTapped,
                  {{"news_f2_person_follow_like_user", u12},
                   {"news_f2_like_count", NewsTextBuilder::usersCount(o)},
                   {"news_f2_person_like_user", t},
                   {"news_f2_person_photo_id", p},
                   {"news_f2_person_tap_point", 4}});
    else if ((a == 2 || a == 13) && o != 0)
        log.stamp(UsageEvent::FollowingNewsCommentUsersTapped,
                  {{"news_f3_person_tap_type", 4},
                   {"news_f3_person_comment_user", u},
                   {"news_f3_person_photo_id", p},
                   {"news_f3_person_comment_count", o}});
    else if (a == 2 || a == 13)
        log.stamp(UsageEvent::FollowingNewsCommentTapped, {{"news_f3_tap_type", 3},
                                                           {"news_f3_follow_comment_user", u},
                                                           {"news_f3_comment_user", t},
                                                           {"news_f3_photo_id", p}});
}

void NotificationViewController::pressTargetPost(const std::shared_ptr<ui::Button>& sender) {
    auto item = sender ? itemAt(sender->tag()) : nullptr;
    // An item without posts has nothing to open.
    if (!item || !item->firstTargetPost())
        return;
    stampPostTap(*item);
    if (item->action() == 8) {
        openPopularTab(true);
        return;
    }
    performSegueWithIdentifier("NotificationPostDetail",
                               item->firstTargetPost()->identifier().value_or(0));
}

void NotificationViewController::pressPostButton(const std::shared_ptr<NoticePostButton>& sender) {
    auto item = sender ? itemAt(static_cast<long>(sender->noticeIndex())) : nullptr;
    if (!item || !item->targetPosts() || sender->tag() < 0 ||
        sender->tag() >= static_cast<long>(item->targetPosts()->size()))
        return;
    const auto& post = (*item->targetPosts())[static_cast<std::size_t>(sender->tag())];
    const std::int64_t o = item->otherUsersCount().value_or(0);
    const std::int64_t n = item->postsCount().value_or(0);
    if (selectedIndex_ == 0 && item->action() == 12 && o < 1 && n >= 2)
        UserLogManager::sharedManager().stamp(
            UsageEvent::FollowingNewsLikesMoreTapped,
            {{"news_f2_more_follow_like_user", numberOrNull(identifierOf(item->user()))},
             {"news_f2_photo_count", n},
             {"news_f2_more_photo_id", numberOrNull(post->identifier())},
             {"news_f2_more_tap_point", 3}});
    performSegueWithIdentifier("NotificationPostDetail", post->identifier().value_or(0));
}

// Link taps

std::optional<graphics::Color> NotificationViewController::linkLabelColorForLink(
    ui::LinkLabel&, const std::string&) {
    return graphics::Color(0.91, 0.07, 0.49, 1);
}

bool NotificationViewController::linkLabelShouldFollowLink(ui::LinkLabel& label,
                                                           const std::string& url) {
    antiDoubleTap::killViewUIEnabledWithDelay(self<NotificationViewController>(), 1.0);
    long row = 0;
    if (auto table = tableView()) {
        for (const auto& visible : table->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<NotificationViewCell>(visible);
            if (cell && cell->attributedLabel().get() == &label) {
                row = cell->indexPath().row;
                break;
            }
        }
    }
    if (foundation::text::hasPrefix(url, "celeb")) {
        const auto parts = foundation::text::split(url, "_");
        if (parts.size() >= 3) {
            const auto group = integerOf(parts[1]);
            if (group && *group >= 1)
                openWallpaper(*group, true);
        }
        return false;
    }
    const auto k = foundation::text::split(url, ":");
    auto item = itemAt(row);
    if (!item)
        return false;
    stampLink(*item, k);
    static const std::pair<const char*, const char*> kRoutes[] = {
        {"user", "NotificationProfile"},
        {"postLike", "NotificationLike"},
        {"postComment", "NotificationComment"},
        {"postCommentLike", "NotificationCommentLike"}};
    for (const auto& [kind, segue] : kRoutes) {
        if (k[0] != kind)
            continue;
        // A link that names no positive identifier opens nothing.
        const auto identifier = k.size() > 1 ? integerOf(k[1]) : std::nullopt;
        if (identifier && *identifier >= 1)
            performSegueWithIdentifier(segue, *identifier);
    }
    return false;
}

void NotificationViewController::stampLink(const Notification& item,
                                           const std::vector<std::string>& k) {
    auto first = item.firstTargetPost();
    const Json o = numberNilCheck(item.otherUsersCount());
    const Json u = numberNilCheck(identifierOf(item.user()));
    const Json p = numberNilCheck(identifierOf(first));
    const Json c = numberNilCheck(first ? first->commentIdentifier() : std::nullopt);
    const auto a = static_cast<std::uint64_t>(item.action().value_or(0));
    auto at = [&](std::size_t i) { return i < k.size() ? k[i] : std::string(); };
    auto& log = UserLogManager::sharedManager();
    const std::string kind = at(0);
    if (selectedIndex_ == 1) {
        if (kind == "user" && k.size() >= 6) {
            const std::string k4 = at(4);
            const bool oneUser = at(7) == "1";
            if (k4 == "0")
                log.stamp(UsageEvent::NewsFollowedYouTapped,
                          {{"news_o4_tap_type", 2}, {"news_o4_user_id", at(2)}});
            else if (k4 == "4")
                log.stamp(UsageEvent::NewsFacebookFriendJoinedTapped,
                          {{"news_o5_tap_type", 2}, {"news_o5_fb_user_id", at(2)}});
            else if (k4 == "5")
                log.stamp(UsageEvent::NewsTwitterFriendJoinedTapped,
                          {{"news_o6_tap_type", 2}, {"news_o6_tw_user_id", at(2)}});
            else if (k4 == "7")
                log.stamp(UsageEvent::NewsContactJoinedTapped,
                          {{"news_o7_tap_type", 2}, {"news_o7_tel_user_id", at(2)}});
            else if ((k4 == "2" || k4 == "13") && oneUser)
                log.stamp(UsageEvent::NewsCommentOnPostTapped, {{"news_o8_tap_type", 2},
                                                                {"news_o8_comment_user", at(2)},
                                                                {"news_o8_photo_id", at(8)}});
            else if (k4 == "2" || k4 == "13")
                log.stamp(UsageEvent::NewsCommentOnPostUsersTapped,
                          {{"news_o8_person_tap_type", 1},
                           {"news_o8_person_comment_user", at(2)},
                           {"news_o8_person_photo_id", at(8)}});
            else if ((k4 == "3" || k4 == "14") && oneUser)
                log.stamp(UsageEvent::NewsCommentLikedTapped, {{"news_o9_tap_type", 2},
                                                               {"news_o9_comment_like_user", u},
                                                               {"news_o9_photo_id", p},
                                                               {"news_o9_comment_id", c}});
            else if (k4 == "3" || k4 == "14")
                log.stamp(UsageEvent::NewsCommentLikedUsersTapped,
                          {{"news_o9_person_tap_type", 1},
                           {"news_o9_person_comment_like_user", u},
                           {"news_o9_person_photo_id", p},
                           {"news_o9_person_comment_count", o},
                           {"news_o9_person_comment_id", c}});
            else if (k4 == "10")
                log.stamp(UsageEvent::NewsMentionTapped, {{"tap_type", 2},
                                                          {"news_reply_user_id", u},
                                                          {"news_reply_photo_id", p},
                                                          {"news_reply_com_id", c}});
        } else if (kind == "postComment" && a == 13) {
            log.stamp(UsageEvent::NewsCommentOnPostUsersTapped, {{"news_o8_person_tap_type", 2},
                                                                 {"news_o8_person_comment_user", u},
                                                                 {"news_o8_person_photo_id", p}});
        } else if (kind == "postCommentLike" && a == 14) {
            log.stamp(UsageEvent::NewsCommentLikedUsersTapped,
                      {{"news_o9_person_tap_type", 2},
                       {"news_o9_person_comment_like_user", u},
                       {"news_o9_person_photo_id", p},
                       {"news_o9_person_comment_count", o},
                       {"news_o9_person_comment_id", c}});
        }
        return;
    }
    const std::int64_t k6 = integerOr0(at(6));
    const std::int64_t k7 = integerOr0(at(7));
    const bool actor = at(5) == "0";
    const int m = actor ? 2 : 3;
    if (kind == "user" && k.size() > 5) {
        const std::string k4 = at(4);
        Json uPrime = u;
        if (u == Json(0) && k.size() > 2)
            uPrime = integerOr0(at(2));
        Json pPrime = p;
        if (p == Json(0) && k.size() > 8)
            pPrime = integerOr0(at(8));
        if (k4 == "0")
            log.stamp(UsageEvent::FollowingNewsFollowTapped, {{"news_f1_follow_user_id", at(2)},
                                                              {"news_f1_user_id", at(3)},
                                                              {"news_f1_tap_point", m}});
        else if (k4 == "12" && k7 <= 1 && k6 <= 1)
            log.stamp(UsageEvent::FollowingNewsLikeTapped, {{"news_f2_follow_like_user", at(2)},
                                                            {"news_f2_like_user", at(3)},
                                                            {"news_f2_photo_id", at(8)},
                                                            {"news_f2_tap_point", m}});
        else if (k4 == "12" && k7 <= 1)
            log.stamp(UsageEvent::FollowingNewsLikesMoreTapped,
                      {{"news_f2_more_follow_like_user", at(2)},
                       {"news_f2_photo_count", at(6)},
                       {"news_f2_more_tap_point", m}});
        else if (k4 == "12" && k6 <= 1)
            log.stamp(UsageEvent::FollowingNewsLikeUsersTapped,
                      {{"news_f2_person_follow_like_user", at(2)},
                       {"news_f2_like_count", k7},
                       {"news_f2_person_like_user", at(3)},
                       {"news_f2_person_photo_id", at(8)},
                       {"news_f2_person_tap_point", actor ? 1 : 3}});
        else if ((k4 == "2" || k4 == "13") && at(7) == "1")
            log.stamp(UsageEvent::FollowingNewsCommentTapped,
                      {{"news_f3_tap_type", actor ? 1 : 2},
                       {"news_f3_follow_comment_user", uPrime},
                       {"news_f3_comment_user", at(3)},
                       {"news_f3_photo_id", pPrime}});
        else if (k4 == "2" || k4 == "13")
            log.stamp(UsageEvent::FollowingNewsCommentUsersTapped,
                      {{"news_f3_person_tap_type", actor ? 1 : 3},
                       {"news_f3_person_comment_user", uPrime},
                       {"news_f3_person_photo_id", pPrime},
                       {"news_f3_person_comment_count", o}});
    } else if (kind == "postLike" && k.size() > 5) {
        if (at(4) == "12" && k7 >= 2 && k6 <= 1)
            log.stamp(UsageEvent::FollowingNewsLikeUsersTapped,
                      {{"news_f2_person_follow_like_user", at(2)},
                       {"news_f2_like_count", k7},
                       {"news_f2_person_like_user", at(3)},
                       {"news_f2_person_photo_id", at(8)},
                       {"news_f2_person_tap_point", 2}});
    } else if (kind == "postComment") {
        log.stamp(UsageEvent::FollowingNewsCommentUsersTapped,
                  {{"news_f3_person_tap_type", 2},
                   {"news_f3_person_comment_user", u},
                   {"news_f3_person_photo_id", p},
                   {"news_f3_person_comment_count", o}});
    }
}

// Destinations

void NotificationViewController::openPopularTab(bool fromNews) {
    auto tabs = tabBarController();
    if (!tabs)
        return;
    tabs->setSelectedIndex(kPopularTab);
    const auto& controllers = tabs->viewControllers();
    if (controllers.size() <= 1)
        return;
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controllers[kPopularTab]);
    if (!navigation || navigation->viewControllers().empty())
        return;
    auto& popular = *navigation->viewControllers().front();
    if (fromNews)
        Rovinel::setSource("1");
    PublicHandOver handOver;
    handOver.selectedIndex = PublicHandOver::kPopularTab;
    if (fromNews)
        handOver.isFromNotificationView = true;
    ScreenHandOver::give(popular, handOver);
}

void NotificationViewController::openWallpaper(std::int64_t group, bool stamped) {
    ui::ProgressOverlay::show();
    std::weak_ptr<NotificationViewController> weak = self<NotificationViewController>();
    IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
        [weak, group, stamped](const std::optional<Json>&) {
            ui::ProgressOverlay::dismiss();
            auto self = weak.lock();
            auto tabs = self ? self->tabBarController() : nullptr;
            if (!tabs)
                return;
            tabs->setSelectedIndex(kOtherTab);
            const auto& controllers = tabs->viewControllers();
            auto navigation =
                controllers.size() > static_cast<std::size_t>(kOtherTab)
                    ? std::dynamic_pointer_cast<ui::NavigationController>(controllers[kOtherTab])
                    : nullptr;
            if (!navigation || navigation->viewControllers().empty())
                return;
            navigation->popToRootViewControllerAnimated(false);
            auto root = navigation->viewControllers().front();
            ScreenHandOver::give(*root, WallpaperGroupHandOver{group});
            if (stamped)
                UserLogManager::sharedManager().stamp(
                    UsageEvent::NewsCelebrityTapped,
                    {{"news_paper_celeb_id", std::to_string(group)}});
            root->viewWillAppear(false);
        },
        [](const foundation::Error& error) {
            ui::ProgressOverlay::showErrorWithStatus(
                ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
        });
}

// Segues

void NotificationViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                 const ui::SegueSender& sender) {
    const std::string& identifier = segue->identifier();
    auto destination = segue->destinationViewController();
    const std::int64_t value = sender.number().value_or(0);
    if (identifier == "NotificationProfile") {
        ProfileHandOver handOver;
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
    pushHandlingStr_ = type;
    pushParam_identifier_ = withIdentifier;
    setIgnoreReload(true);
}

void NotificationViewController::pushHandling(const std::string& type,
                                              std::optional<std::int64_t> withPostIdentifier,
                                              std::optional<std::int64_t> withCommentIdentifier) {
    pushHandlingStr_ = type;
    pushParam_identifier_ = withPostIdentifier;
    pushParam_identifier2_ = withCommentIdentifier;
    setIgnoreReload(true);
}

void NotificationViewController::performPushHandling() {
    const std::string kind = pushHandlingStr_.value_or("");
    pushHandlingStr_.reset();
    bool overlayStays = false;
    if (kind == "user") {
        const auto identifier = pushParam_identifier_.value_or(0);
        pushParam_identifier_.reset();
        performSegueWithIdentifier("NotificationProfile", identifier);
    } else if (kind == "popular") {
        openPopularTab(false);
    } else if (kind == "post" || kind == "comment") {
        const auto identifier = pushParam_identifier_.value_or(0);
        pushParam_identifier_.reset();
        performSegueWithIdentifier("NotificationPostDetail", identifier);
    } else if (kind == "wallpaper") {
        const auto group = pushParam_identifier_.value_or(0);
        if (group >= 1) {
            pushParam_identifier_.reset();
            overlayStays = true;
            openWallpaper(group, false);
        }
    }
    if (!overlayStays)
        ui::ProgressOverlay::dismiss();
}
