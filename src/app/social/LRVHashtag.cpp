/*
 * Keeps one database record per exact hashtag text and answers queries over those records. A use
 * goes through createOrUpdate, which reads the stored record, changes it and writes it back inside
 * one transaction; fromRecord and record convert between the stored JSON and the object on the
 * way. The three list queries differ only in their predicate and share newestFirst for the order.
 * Every access obtains the database through database(), which also declares the schema.
 */
#include "app/social/LRVHashtag.h"

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/kits/ObjectDatabase.h"

namespace {

using kits::FieldType;
using kits::Predicate;

const kits::RecordSchema& schema() {
    static const kits::RecordSchema value{LRVHashtag::kRecordType,
                                          "hashtag",
                                          {{"hashtag", FieldType::Text},
                                           {"hashtagType", FieldType::Integer, 0},
                                           {"updated", FieldType::Date, nullptr, true},
                                           {"count", FieldType::Integer, 1}}};
    return value;
}

// The application's database with the record type declared; nullptr when it cannot be
// opened: nothing is remembered then and every query is empty.
std::shared_ptr<kits::ObjectDatabase> database() {
    return kits::ObjectDatabase::defaultDatabase(schema());
}

// The final false makes the order on "updated" descending.
kits::ObjectResults newestFirst(Predicate predicate) {
    return kits::ObjectResults(database(), LRVHashtag::kRecordType, std::move(predicate), "updated",
                               false);
}

}  // namespace

Json LRVHashtag::defaultPropertyValues() {
    return Json{{"count", 1}, {"updated", foundation::Clock::current().now()}};
}

LRVHashtag LRVHashtag::fromRecord(const Json& r) {
    namespace json = foundation::json;
    LRVHashtag tag;
    tag.hashtag = json::string(r, "hashtag");
    tag.hashtagType = static_cast<std::int32_t>(json::integer(r, "hashtagType"));
    tag.updated = json::number(r, "updated");
    // A record without a count reads as 1, the same start as a new object and the schema's
    // default.
    tag.count = static_cast<std::int32_t>(json::integer(r, "count", 1));
    return tag;
}

Json LRVHashtag::record() const {
    return Json{
        {"hashtag", hashtag}, {"hashtagType", hashtagType}, {"updated", updated}, {"count", count}};
}

std::optional<LRVHashtag> LRVHashtag::objectForPrimaryKey(const std::string& hashtag) {
    auto db = database();
    if (!db)
        return std::nullopt;
    auto stored = db->get(kRecordType, hashtag);
    if (!stored)
        return std::nullopt;
    return fromRecord(*stored);
}

// Without a database the caller still gets an object with the text and the current time, but
// nothing is stored and the type is not applied.
LRVHashtag LRVHashtag::createOrUpdate(const std::string& hashtag, std::int32_t type) {
    LRVHashtag tag;
    tag.hashtag = hashtag;
    tag.updated = foundation::Clock::current().now();
    auto db = database();
    if (!db)
        return tag;
    db->transaction([&] {
        // Read inside the transaction so that two uses never lose a count.
        if (auto stored = db->get(kRecordType, hashtag))
            tag = fromRecord(*stored);
        tag.count += 1;
        tag.updated = foundation::Clock::current().now();
        // The bitwise or keeps the earlier ways the hashtag was met: a viewed one (4) that is now
        // searched (1) becomes 5, and searching it again leaves 5.
        tag.hashtagType |= type;
        return db->addOrUpdate(kRecordType, tag.record());
    });
    return tag;
}

kits::ObjectResults LRVHashtag::searchHistory() {
    const double since = foundation::Clock::current().now() - kHistorySeconds;
    // These are the combinations of the bits 1, 2 and 4 that contain the searched bit. A further
    // use type of 8 would also need 9, 11, 13 and 15 here.
    return newestFirst(Predicate::in("hashtagType", {kTypeSearched, 3, 5, 7}) &&
                       Predicate::greaterThan("updated", since));
}

kits::ObjectResults LRVHashtag::search(const std::string& text) {
    return newestFirst(Predicate::contains("hashtag", text, Predicate::Case::Insensitive));
}

kits::ObjectResults LRVHashtag::containing(const std::string& text) {
    return newestFirst(Predicate::contains("hashtag", text));
}
