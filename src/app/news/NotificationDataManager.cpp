/*
 * Turns a news entry into a localised sentence whose names and counts can be tapped. The action
 * code and a variant select a form from a table built once, the entry's values are put into that
 * form, and the links are attached to the finished text last. Action 9 takes a path of its own,
 * because its text comes from the celebrity incentive and not from the table. The link strings
 * made here come back as tapped URLs in NotificationFlow::followLink, so a change of their format
 * has to be made on both sides.
 */
#include "app/news/NotificationDataManager.h"

#include "app/news/Notification.h"
#include "app/news/NotificationUser.h"
#include "app/service/CelebrityIncentive.h"
#include "app/service/IncentiveDataManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"

namespace {

using Builder = NewsTextBuilder;

// The celebrity notice: its text, line breaks written as backslash and "n" made real,
// and the link to the celebrity's wallpaper.
graphics::AttributedString celebrityText(const CelebrityIncentive* celebrity) {
    // A missing celebrity or description gives an empty text, not a missing one.
    std::string text =
        celebrity ? celebrity->descriptionString().value_or(std::string()) : std::string();
    text = foundation::text::replacingAll(text, "\\n", "\n");
    std::vector<Builder::Link> links;
    // The link needs its text and both identifiers, since all three are dereferenced below;
    // without one of them the text stays plain. Identifiers 12 and 3 give "celeb_12_3", from which
    // followLink takes 12 as the wallpaper group.
    if (celebrity && celebrity->linkString() && !celebrity->linkString()->empty() &&
        celebrity->identifier() && celebrity->subIdentifier())
        links.push_back(
            {*celebrity->linkString(), foundation::format("celeb_%@_%@", *celebrity->identifier(),
                                                          *celebrity->subIdentifier())});
    return Builder::linkedText(text, links);
}

}  // namespace

NotificationDataManager& NotificationDataManager::sharedManager() {
    return foundation::Shared<NotificationDataManager>::instance();
}

// The static is filled by the first call and then kept, so the strings found at that moment serve
// until the process ends. Codes 1 and 12, 2 and 13, 3 and 14, and 10 and 11 share their forms.
// Code 9 has no entry because celebrityText writes its text.
const NewsTextBuilder::Table& NotificationDataManager::notificationStrings() {
    static const NewsTextBuilder::Table table = [] {
        const auto likes =
            Builder::localized({"NEWS_V3_TEXT_01_0", "NEWS_V3_TEXT_01_1", "NEWS_V3_TEXT_01_2"});
        const auto comments =
            Builder::localized({"NEWS_V3_TEXT_02_0", "NEWS_V3_TEXT_02_1", "NEWS_V3_TEXT_02_2"});
        const auto commentLikes =
            Builder::localized({"NEWS_V3_TEXT_03_0", "NEWS_V3_TEXT_03_1", "NEWS_V3_TEXT_03_2"});
        const auto replies = Builder::localized({"NEWS_V3_TEXT_10"});
        return NewsTextBuilder::Table{
            {0, Builder::localized({"NEWS_V3_TEXT_00"})},
            {1, likes},
            {12, likes},
            {2, comments},
            {13, comments},
            {3, commentLikes},
            {14, commentLikes},
            {4, Builder::localized({"NEWS_V3_TEXT_04"})},
            {5, Builder::localized({"NEWS_V3_TEXT_05"})},
            {6, Builder::localized({"NEWS_V3_TEXT_06"})},
            {7, Builder::localized({"NEWS_V3_TEXT_07"})},
            {8, Builder::localized({"NEWS_V3_TEXT_08"})},
            {10, replies},
            {11, replies},
        };
    }();
    return table;
}

std::optional<std::string> NotificationDataManager::newsStringFromActionType(
    unsigned long action, unsigned long withTargetType) {
    // Where unsigned long has 64 bits, the cast below would cut a larger value: 0x100000001 would
    // become 1 and select a form nobody asked for.
    if (withTargetType > 0xffffffffu)
        return std::nullopt;
    return Builder::form(notificationStrings(), action, static_cast<unsigned>(withTargetType));
}

std::optional<graphics::AttributedString> NotificationDataManager::newsAttributeText(
    const Notification& item) {
    const std::uint64_t action = Builder::actionOf(item);
    // Has to come before the form lookup, as the table has no entry for 9.
    if (action == 9)
        return celebrityText(item.celebrityIncentive().get());
    // The same variant selects the form and, in the switch below, the values put into it, so the
    // placeholders and the arguments agree.
    const unsigned variant = Builder::variant(item, notificationStrings());
    const auto form = Builder::form(notificationStrings(), action, variant);
    if (!form)
        return std::nullopt;
    const auto& user = item.user();
    const auto name = Builder::nameOf(user);
    std::string text;
    bool linksUser = true;
    switch (action) {
        case 12:
        case 13:
        case 14:
            // Variant 2 adds the number of other users and variant 3 the number of posts; the
            // remaining variants name the user alone.
            if (variant == 2)
                text = foundation::format(*form, name, Builder::number(item.otherUsersCount()));
            else if (variant == 3)
                text = foundation::format(*form, name, Builder::number(item.postsCount()));
            else
                text = foundation::format(*form, name);
            break;
        case 0:
        case 7:
        case 10:
        case 11:
            text = foundation::format(*form, name);
            break;
        case 4:
            // The name on the other network goes in first and the name used here second; the
            // localised form relies on that order.
            text = foundation::format(*form, user ? user->fbName() : std::nullopt, name);
            break;
        case 5:
            text = foundation::format(*form, user ? user->twName() : std::nullopt, name);
            break;
        case 6: {
            const auto& incentive = item.incentive();
            // Type 0 selects the first wording; any other type, and a missing incentive, selects
            // the second.
            const bool firstKind = incentive && incentive->incentiveType() == 0;
            const std::string kind =
                foundation::localizedString(firstKind ? "SNS_NOTIFICATION_INCENTIVE_TYPE_1"
                                                      : "SNS_NOTIFICATION_INCENTIVE_TYPE_2");
            // The sentence is built in two stages: the kind and the display name make this part,
            // which then fills the second place of the form.
            const std::string part = foundation::format(
                foundation::localizedString("SNS_NOTIFICATION_ACTION_TEXT_PART_5"), kind,
                incentive ? incentive->displayName() : std::nullopt);
            const auto code = incentive ? incentive->identifier() : std::nullopt;
            const auto actionText =
                code ? IncentiveDataManager::getIncentiveActionString(static_cast<long>(*code))
                     : std::nullopt;
            text = foundation::format(*form, actionText, part);
            // This sentence is made from the incentive and contains no user name to link.
            linksUser = false;
            break;
        }
        case 8:
            // The form is taken as it is, without a formatting pass, because it has no values to
            // fill in.
            text = *form;
            linksUser = false;
            break;
        default:
            return std::nullopt;
    }
    std::vector<Builder::Link> links;
    // A link needs a name as its visible text, so a user without one gets none.
    if (linksUser && user && name)
        links.push_back({*name, Builder::userLink(item, user->identifier(), 0)});
    // The link for the other users is added only when othersText gives a text. The dereference
    // relies on othersLink having a value for such an item.
    if (Builder::isGrouped(action)) {
        if (auto others = Builder::othersText(Builder::othersCount(item), "NEWS_V3_ONE_OTHER",
                                              "NEWS_V3_SOME_OTHER"))
            links.push_back({*others, *Builder::othersLink(item)});
    }
    return Builder::linkedText(text, links);
}
