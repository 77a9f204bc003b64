#include "app/service/LRVUser.h"

#include <memory>

#include "app/service/User.h"
#include "platform/kits/ObjectDatabase.h"

namespace {

const kits::RecordSchema& schema() {
    static const kits::RecordSchema value{LRVUser::kRecordType,
                                          "identifier",
                                          {{"identifier"},
                                           {"lirvaneId"},
                                           {"displayName"},
                                           {"displayDiscription"},
                                           {"iconFile"},
                                           {"iconFileFullsize"},
                                           {"bannerUrl"}}};
    return value;
}

// The application's database with the record type declared; nullptr when it cannot be
// opened, in which case no candidate is kept (they are a convenience of the mention input).
std::shared_ptr<kits::ObjectDatabase> database() {
    return kits::ObjectDatabase::defaultDatabase(schema());
}

std::optional<std::string> keyOf(const User& user) {
    if (!user.identifier())
        return std::nullopt;
    return std::to_string(*user.identifier());
}

}  // namespace

Json LRVUser::record() const {
    return Json{{"identifier", identifier},   {"lirvaneId", lirvaneId},
                {"displayName", displayName}, {"displayDiscription", displayDiscription},
                {"iconFile", iconFile},       {"iconFileFullsize", iconFileFullsize},
                {"bannerUrl", bannerUrl}};
}

LRVUser LRVUser::fromRecord(const Json& r) {
    namespace json = foundation::json;
    LRVUser user;
    user.identifier = json::string(r, "identifier");
    user.lirvaneId = json::string(r, "lirvaneId");
    user.displayName = json::string(r, "displayName");
    user.displayDiscription = json::string(r, "displayDiscription");
    user.iconFile = json::string(r, "iconFile");
    user.iconFileFullsize = json::string(r, "iconFileFullsize");
    user.bannerUrl = json::string(r, "bannerUrl");
    return user;
}

std::optional<LRVUser> LRVUser::objectForPrimaryKey(const std::string& identifier) {
    auto db = database();
    if (!db)
        return std::nullopt;
    auto stored = db->get(kRecordType, identifier);
    if (!stored)
        return std::nullopt;
    return fromRecord(*stored);
}

LRVUser LRVUser::createOrGet(const std::string& identifier) {
    LRVUser user;
    user.identifier = identifier;
    auto db = database();
    if (!db)
        return user;
    if (auto stored = db->get(kRecordType, identifier))
        user = fromRecord(*stored);
    db->transaction([&] { return db->addOrUpdate(kRecordType, user.record()); });
    return user;
}

void LRVUser::createOrUpdateWithUser(const User& source) {
    auto key = keyOf(source);
    if (!key)
        return;
    LRVUser user = createOrGet(*key);
    auto db = database();
    if (!db)
        return;
    user.lirvaneId = source.lirvaneId().value_or("");
    user.displayName = source.displayName().value_or("");
    user.displayDiscription = source.displayDescription().value_or("");
    user.iconFile = source.iconFile().value_or("");
    user.iconFileFullsize = source.iconFileFullsize().value_or("");
    user.bannerUrl = source.bannerUrl().value_or("");
    db->transaction([&] { return db->addOrUpdate(kRecordType, user.record()); });
}

void LRVUser::deleteWithUser(const User& source) {
    auto key = keyOf(source);
    if (!key)
        return;
    createOrGet(*key);
    if (auto db = database()) {
        db->transaction([&] { return db->deleteRecord(kRecordType, *key); });
    }
}

std::vector<LRVUser> LRVUser::objectsWithPrefix(const std::string& text) {
    using kits::Predicate;
    std::vector<LRVUser> found;
    auto db = database();
    if (!db)
        return found;
    const auto insensitive = Predicate::Case::Insensitive;
    auto results = db->objects(kRecordType,
                               Predicate::beginsWith("displayName", text, insensitive) ||
                                   Predicate::beginsWith("lirvaneId", text, insensitive) ||
                                   Predicate::beginsWith("displayDiscription", text, insensitive));
    for (const auto& record : results.all())
        found.push_back(fromRecord(record));
    return found;
}
