/*
 * Remembers in the object database which URL schemes have been reported. createOrGet() loads or
 * adds the record, and markSendLog() later stores it as reported under the same key, the scheme
 * itself. Each object holds its own copy of the flag, so another one already loaded does not see
 * the change.
 */
#include "app/usage/LRVAppURLScheme.h"

#include <memory>

#include "platform/kits/ObjectDatabase.h"
#include "platform/ui/Application.h"

namespace {

const kits::RecordSchema& schema() {
    static const kits::RecordSchema value{
        LRVAppURLScheme::kRecordType,
        "urlscheme",
        {{"urlscheme"}, {"isSendLog", kits::FieldType::Bool, false}}};
    return value;
}

// The default database with the record type declared; nullptr when it cannot be opened,
// in which case nothing is remembered and schemes may be reported again.
std::shared_ptr<kits::ObjectDatabase> database() {
    return kits::ObjectDatabase::defaultDatabase(schema());
}

}  // namespace

LRVAppURLScheme LRVAppURLScheme::createOrGet(const std::string& urlscheme) {
    LRVAppURLScheme record;
    record.urlscheme_ = urlscheme;
    auto db = database();
    if (!db)
        return record;
    if (auto stored = db->get(kRecordType, urlscheme))
        record.isSendLog_ = foundation::json::boolean(*stored, "isSendLog");
    // A reported record is not written again, as this write would set its stored flag back to
    // false.
    if (!record.isSendLog_) {
        db->transaction([&] {
            return db->addOrUpdate(kRecordType,
                                   Json{{"urlscheme", urlscheme}, {"isSendLog", false}});
        });
    }
    return record;
}

bool LRVAppURLScheme::isHaving() const {
    return ui::Application::sharedApplication().canOpenURL(urlscheme_);
}

void LRVAppURLScheme::markSendLog() {
    // Set before the database is opened, so this object counts as reported even if nothing can be
    // stored.
    isSendLog_ = true;
    if (auto db = database()) {
        db->transaction([&] {
            return db->addOrUpdate(kRecordType,
                                   Json{{"urlscheme", urlscheme_}, {"isSendLog", true}});
        });
    }
}
