#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Format.h"
#include "platform/graphics/AttributedString.h"

class Notification;
class NotificationUser;

// What the sentences of both news lists share: the variant of a grouped item, the link
// targets, the others text and the placing of links on the filled form.
class NewsTextBuilder {
  public:
    // Localised forms by action code, the variant as index.
    using Table = std::map<unsigned, std::vector<std::string>>;

    struct Link {
        std::string text;
        std::string url;
    };

    // The codes whose items are grouped (likes, comments, comment likes of a post).
    static bool isGrouped(std::uint64_t action) { return action >= 12 && action <= 14; }
    // A number for a form: "(null)" when absent.
    static foundation::FormatArg number(const std::optional<std::int64_t>& value);
    // A user's display name, absent without a user.
    static std::optional<std::string> nameOf(const std::shared_ptr<NotificationUser>& user);
    // The item's action as an unsigned code (0 when absent).
    static std::uint64_t actionOf(const Notification& item);
    // 3 for several posts, else 2, 1 or 0 by the others count; 0 for ungrouped codes. A
    // variant the table has no form for falls back to the others count alone.
    static unsigned variant(const Notification& item, const Table& table);
    // How many users did it: `otherUsersCount` + 1 (0 when absent), held at the largest
    // number rather than wrapping.
    static std::int64_t usersCount(const std::optional<std::int64_t>& otherUsersCount);
    // `otherUsersCount` when it is 1 or more, else 0.
    static std::int64_t othersCount(const Notification& item);
    // The form at (code, variant); nullopt when there is none.
    static std::optional<std::string> form(const Table& table, std::uint64_t action,
                                           unsigned variant);
    // Each key looked up in the application's strings.
    static std::vector<std::string> localized(std::initializer_list<const char*> keys);

    // "user:…" of a name: the linked user's identifier, then the item's values.
    static std::string userLink(const Notification& item,
                                const std::optional<std::int64_t>& linkedUser, int tapKind);
    // The others link of a grouped code; nullopt for other codes.
    static std::optional<std::string> othersLink(const Notification& item);
    // The one-other text, the some-other form filled with the count, or nullopt below 1.
    static std::optional<std::string> othersText(std::int64_t count, const char* oneKey,
                                                 const char* someKey);

    // The text in the system font of 12 points with each link placed, in order, on the
    // first occurrence of its text at or after the search position; the position grows
    // by each placed link's text length.
    static graphics::AttributedString linkedText(const std::string& text,
                                                 const std::vector<Link>& links);
};
