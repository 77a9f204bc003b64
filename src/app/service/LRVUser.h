#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"

class User;

// A mention candidate kept in the application's object database: a user the member
// follows or was offered. Every field is text and defaults to "".
class LRVUser {
  public:
    static constexpr const char* kRecordType = "LRVUser";

    std::string identifier;  // decimal text; the primary key
    std::string lirvaneId;
    std::string displayName;
    std::string displayDiscription;
    std::string iconFile;
    std::string iconFileFullsize;
    std::string bannerUrl;

    // The stored record, or nullopt (also when the database cannot be opened).
    static std::optional<LRVUser> objectForPrimaryKey(const std::string& identifier);
    // The stored record, or a new one holding only the key; stored either way.
    static LRVUser createOrGet(const std::string& identifier);
    // createOrGet with the user's identifier, then the user's public ID, names,
    // description and image URLs copied (absent values stored as ""). A user without an
    // identifier is not recorded.
    static void createOrUpdateWithUser(const User& user);
    // Removes the user's record.
    static void deleteWithUser(const User& user);
    // The records whose display name, public ID or self-introduction begins with `text`,
    // ignoring case, in the order they were first stored.
    static std::vector<LRVUser> objectsWithPrefix(const std::string& text);

    Json record() const;
    static LRVUser fromRecord(const Json& record);
};
