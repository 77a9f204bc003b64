#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/kits/ObjectResults.h"

// A hashtag the user has met, kept in the application's object database: its exact text
// (case and width matter), how it was met (a bit set of the use types), when it was last
// used and how many uses were recorded. Records outlive members and launches.
class LRVHashtag {
  public:
    static constexpr const char* kRecordType = "LRVHashtag";

    // Use types, bits of hashtagType.
    static constexpr std::int32_t kTypeSearched = 1;
    static constexpr std::int32_t kTypeWritten = 2;
    static constexpr std::int32_t kTypeViewed = 4;

    // The search history covers uses of the last 30 days.
    static constexpr double kHistorySeconds = 2592000;

    std::string hashtag;
    std::int32_t hashtagType = 0;
    double updated = 0;  // seconds since 1970
    std::int32_t count = 1;

    static std::string primaryKey() { return "hashtag"; }
    // "count" 1 and "updated" now.
    static Json defaultPropertyValues();

    // Records one use in one write transaction: count + 1, updated now, the type added to
    // hashtagType. A hashtag met for the first time starts from the defaults, so its first
    // use stores count 2. Returns the record as stored.
    static LRVHashtag createOrUpdate(const std::string& hashtag, std::int32_t type);
    // The stored record, or nullopt.
    static std::optional<LRVHashtag> objectForPrimaryKey(const std::string& hashtag);

    // Live results, newest use first; they see every later write.
    // Searched hashtags (types 1, 3, 5, 7) used since 30 days before the call.
    static kits::ObjectResults searchHistory();
    // Every hashtag containing `text`, ignoring case over all of Unicode.
    static kits::ObjectResults search(const std::string& text);
    // Every hashtag containing `text` exactly as written.
    static kits::ObjectResults containing(const std::string& text);

    static LRVHashtag fromRecord(const Json& record);
    Json record() const;
};
