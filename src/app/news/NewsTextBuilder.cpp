/*
 * Supplies the pieces from which a news sentence is put together. A caller picks the variant for
 * an item, takes the form for its action code from a table and fills it; linkedText then finds the
 * filled-in names again and attaches the link targets to them. The targets are plain strings with
 * colon-separated fields, built from the item's identifiers and counts. The functions keep no
 * state between calls.
 */
#include "app/news/NewsTextBuilder.h"

#include <limits>

#include "app/news/Notification.h"
#include "app/news/NotificationUser.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Utf16.h"

namespace {

// Serves posts as well as users, since a target post is also held as a NotificationUser.
std::optional<std::int64_t> newsIdentifierOf(const std::shared_ptr<NotificationUser>& user) {
    return user ? user->identifier() : std::nullopt;
}

}  // namespace

foundation::FormatArg NewsTextBuilder::number(const std::optional<std::int64_t>& value) {
    if (value)
        return foundation::FormatArg(*value);
    return foundation::FormatArg(nullptr);
}

std::optional<std::string> NewsTextBuilder::nameOf(const std::shared_ptr<NotificationUser>& user) {
    return user ? user->displayName() : std::nullopt;
}

// A negative action becomes a very large code here, which is neither grouped nor within the range
// that form accepts.
std::uint64_t NewsTextBuilder::actionOf(const Notification& item) {
    return static_cast<std::uint64_t>(item.action().value_or(0));
}

std::optional<std::string> NewsTextBuilder::form(const Table& table, std::uint64_t action,
                                                 unsigned variant) {
    auto entry = table.find(static_cast<unsigned>(action));
    // The lookup uses the code cut to 32 bits, so 4294967308 would find the entry of 12; the range
    // check rejects such codes. The end check must stay ahead of the variant check, which reads
    // the entry.
    if (action > 0xffffffffu || entry == table.end() || variant >= entry->second.size())
        return std::nullopt;
    return entry->second[variant];
}

unsigned NewsTextBuilder::variant(const Notification& item, const Table& table) {
    const std::uint64_t action = actionOf(item);
    if (!isGrouped(action))
        return 0;
    const auto others = static_cast<std::uint64_t>(item.otherUsersCount().value_or(0));
    const auto posts = static_cast<std::uint64_t>(item.postsCount().value_or(0));
    unsigned byOthers = others >= 2 ? 2 : others == 1 ? 1 : 0;
    // With one other user and three posts the result is 3 if the action has a fourth form; if its
    // row holds only three forms, the result is 1.
    if (posts >= 2 && form(table, action, 3))
        return 3;
    return byOthers;
}

std::int64_t NewsTextBuilder::usersCount(const std::optional<std::int64_t>& otherUsersCount) {
    const std::int64_t others = otherUsersCount.value_or(0);
    // Adding one to the largest signed value would overflow, which is undefined behaviour.
    return others == std::numeric_limits<std::int64_t>::max() ? others : others + 1;
}

std::int64_t NewsTextBuilder::othersCount(const Notification& item) {
    const std::int64_t count = item.otherUsersCount().value_or(0);
    return count >= 1 ? count : 0;
}

std::vector<std::string> NewsTextBuilder::localized(std::initializer_list<const char*> keys) {
    std::vector<std::string> forms;
    for (const char* key : keys)
        forms.push_back(foundation::localizedString(key));
    return forms;
}

// Linked user 7, user 7, target user 9, action 12, tap kind 1, three posts, four others and first
// post 88 give "user:7:7:9:12:1:3:5:88". An absent number is written as "(null)" and a missing
// post leaves the last field empty, so the fields keep their places.
std::string NewsTextBuilder::userLink(const Notification& item,
                                      const std::optional<std::int64_t>& linkedUser, int tapKind) {
    auto post = item.firstTargetPost();
    const std::string postText =
        post ? foundation::format("%@", number(post->identifier())) : std::string();
    return foundation::format(
        "user:%@:%@:%@:%@:%@:%@:%@:%@", number(linkedUser), number(newsIdentifierOf(item.user())),
        number(newsIdentifierOf(item.targetUser())), number(item.action()), tapKind,
        number(item.postsCount()), usersCount(item.otherUsersCount()), postText);
}

std::optional<std::string> NewsTextBuilder::othersLink(const Notification& item) {
    auto post = item.firstTargetPost();
    switch (actionOf(item)) {
        case 12: {
            // The fields follow the order of userLink, but the post's identifier stands where the
            // linked user's would, and the tap kind is fixed at 2.
            const std::string postText =
                post ? foundation::format("%@", number(post->identifier())) : std::string();
            return foundation::format(
                "postLike:%@:%@:%@:%@:%@:%@:%@:%@", number(newsIdentifierOf(post)),
                number(newsIdentifierOf(item.user())), number(newsIdentifierOf(item.targetUser())),
                number(item.action()), 2, number(item.postsCount()),
                usersCount(item.otherUsersCount()), postText);
        }
        case 13:
            return foundation::format("postComment:%@", number(newsIdentifierOf(post)));
        case 14:
            // Likes of a comment are addressed by the comment's identifier, not by the post's.
            return foundation::format("postCommentLike:%@",
                                      number(post ? post->commentIdentifier() : std::nullopt));
        default:
            return std::nullopt;
    }
}

std::optional<std::string> NewsTextBuilder::othersText(std::int64_t count, const char* oneKey,
                                                       const char* someKey) {
    if (count == 1)
        return foundation::localizedString(oneKey);
    if (count >= 2)
        return foundation::format(foundation::localizedString(someKey), count);
    return std::nullopt;
}

graphics::AttributedString NewsTextBuilder::linkedText(const std::string& text,
                                                       const std::vector<Link>& links) {
    graphics::AttributedString result(text, graphics::Font::systemFont(12));
    const std::size_t length = result.length();
    std::size_t position = 0;
    for (const auto& link : links) {
        // Positions and lengths are in UTF-16 units, as the attributed string's ranges are. In
        // "Ann and Bob" the link "Ann" is placed at 0 and moves the position to 3, from where
        // "Bob" is found at 8.
        const foundation::Range found =
            foundation::utf16::rangeOf(text, link.text, {}, {position, foundation::NotFound});
        // A link whose text is not found is left out and does not move the position, so the links
        // after it are still tried.
        if (!found.found() || found.location >= length)
            continue;
        result.setLink(link.url, {found.location, found.length});
        position += foundation::utf16::length(link.text);
    }
    return result;
}
