/*
 * Turns a news item into a sentence whose names can be tapped. newsAttributeText picks one of two
 * sentence tables by whether the item's target is the signed-in member, lets NewsTextBuilder
 * choose the variant and its form, fills in names and counts, and attaches the links. The tables
 * are built on first use and shared with newsStringFromActionType, which returns the bare form
 * without filling it.
 */
#include "app/news/FollowerNotificationManager.h"

#include "app/news/Notification.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/Shared.h"

namespace {

using Builder = NewsTextBuilder;

// A missing target user, or one without an identifier, counts as someone else, so such an item
// uses the second table.
bool targetIsMember(const Notification& item) {
    const auto target = item.targetUser() ? item.targetUser()->identifier() : std::nullopt;
    return target && LRVAccountManager::currentAccount().hasSNSIdentifier(Json(*target));
}

}  // namespace

FollowerNotificationManager& FollowerNotificationManager::sharedManager() {
    return foundation::Shared<FollowerNotificationManager>::instance();
}

const std::vector<NewsTextBuilder::Table>& FollowerNotificationManager::notificationStrings() {
    static const std::vector<NewsTextBuilder::Table> tables = [] {
        // A copy of the table of NotificationDataManager, so the extra form added to actions 1 and
        // 12 stays out of the original.
        NewsTextBuilder::Table self = NotificationDataManager::notificationStrings();
        const std::string likesOfMany = Builder::localized({"FOLLOW_NEWS_V3_TEXT_01_3"}).front();
        self[1].push_back(likesOfMany);
        self[12].push_back(likesOfMany);
        const auto likes =
            Builder::localized({"FOLLOW_NEWS_V3_TEXT_01_0", "FOLLOW_NEWS_V3_TEXT_01_1",
                                "FOLLOW_NEWS_V3_TEXT_01_2", "FOLLOW_NEWS_V3_TEXT_01_3"});
        const auto comments = Builder::localized(
            {"FOLLOW_NEWS_V3_TEXT_02_0", "FOLLOW_NEWS_V3_TEXT_02_1", "FOLLOW_NEWS_V3_TEXT_02_2"});
        const auto commentLikes = Builder::localized(
            {"FOLLOW_NEWS_V3_TEXT_03_0", "FOLLOW_NEWS_V3_TEXT_03_1", "FOLLOW_NEWS_V3_TEXT_03_2"});
        // Actions share forms in pairs: 1 with 12, 2 with 13, 3 with 14. The position in a list is
        // the variant, so likes have variants 0 to 3 and the two comment kinds 0 to 2.
        NewsTextBuilder::Table others{
            {0, Builder::localized({"FOLLOW_NEWS_V3_TEXT_00"})},
            {1, likes},
            {12, likes},
            {2, comments},
            {13, comments},
            {3, commentLikes},
            {14, commentLikes},
        };
        // The order matters: callers index with isSelf ? 0 : 1.
        return std::vector<NewsTextBuilder::Table>{std::move(self), std::move(others)};
    }();
    return tables;
}

std::optional<std::string> FollowerNotificationManager::newsStringFromActionType(
    unsigned long action, unsigned long withTargetType, bool isSelf) {
    // Checked before the narrowing cast below: where unsigned long has 64 bits, 0x100000001 would
    // otherwise be cut down to 1 and pick a wrong form.
    if (withTargetType > 0xffffffffu)
        return std::nullopt;
    return Builder::form(notificationStrings()[isSelf ? 0 : 1], action,
                         static_cast<unsigned>(withTargetType));
}

std::optional<graphics::AttributedString> FollowerNotificationManager::newsAttributeText(
    const Notification& item) {
    const std::uint64_t action = Builder::actionOf(item);
    // Action 0 is let through although it is not a grouped action; other ungrouped codes have no
    // sentence.
    if (action != 0 && !Builder::isGrouped(action))
        return std::nullopt;
    const bool isSelf = targetIsMember(item);
    const auto& table = notificationStrings()[isSelf ? 0 : 1];
    const unsigned variant = Builder::variant(item, table);
    const auto form = Builder::form(table, action, variant);
    if (!form)
        return std::nullopt;
    const auto name = Builder::nameOf(item.user());
    const auto targetName = Builder::nameOf(item.targetUser());
    std::string text;
    bool linksTarget = true;
    // The arguments have to match the placeholders of the form: both names for action 0 and
    // variants 0 and 1, a number of other users between the names for variant 2, and the name with
    // the number of posts, without the target, for the rest.
    if (action == 0 || variant == 0 || variant == 1) {
        text = foundation::format(*form, name, targetName);
    } else if (variant == 2) {
        text = foundation::format(*form, name, Builder::number(item.otherUsersCount()), targetName);
    } else {
        text = foundation::format(*form, name, Builder::number(item.postsCount()));
    }
    // A grouped item links its target when the posts count is missing, 0 or 1; with 5 posts the
    // target gets no link. Action 0 keeps the initial true.
    if (Builder::isGrouped(action))
        linksTarget = item.postsCount().value_or(0) == 0 || item.postsCount().value_or(0) == 1;

    std::vector<Builder::Link> links;
    if (item.user() && name)
        links.push_back({*name, Builder::userLink(item, item.user()->identifier(), 0)});
    if (Builder::isGrouped(action)) {
        if (auto others =
                Builder::othersText(Builder::othersCount(item), "FOLLOW_NEWS_V3_ONE_OTHER",
                                    "FOLLOW_NEWS_V3_SOME_OTHER"))
            links.push_back({*others, *Builder::othersLink(item)});
    }
    // When the target is the member, the name is left without a link.
    if (linksTarget && !isSelf && item.targetUser() && targetName)
        links.push_back({*targetName, Builder::userLink(item, item.targetUser()->identifier(), 1)});
    return Builder::linkedText(text, links);
}
