/*
 * Holds one news item and moves it between the service's JSON, memory and the archive.
 * loadDictionary fills the fields from JSON, while encodeWithCoder and initWithCoder write and
 * read them under the same keys, so a key or field changed in one must be changed in the other.
 * Users, the incentive and the target posts are all NotificationUser objects.
 */
#include "app/news/Notification.h"

#include "app/news/NotificationUser.h"
#include "app/service/CelebrityIncentive.h"

namespace {
// The constant exists for its side effect: the class is registered under this name during static
// initialisation.
const bool notificationRegistered = foundation::Coding::registerClass<Notification>("Notification");

// A missing key gives a JSON null, so callers can pass the result on without checking for the key.
Json valueOf(const Json& d, const char* key) {
    const Json* value = foundation::json::get(d, key);
    return value ? *value : Json(nullptr);
}
}  // namespace

std::shared_ptr<Notification> Notification::initWithDictionary(const Json& dictionary) {
    return make<Notification>(dictionary);
}

void Notification::loadDictionary(const Json& d) {
    notificationIdentifier_ = numberForKey(d, "notificationIdentifier");
    action_ = numberForKey(d, "action");
    created_ = dateFromString(stringForKey(d, "created"));
    otherUsersCount_ = numberForKey(d, "otherUsersCount");
    postsCount_ = numberForKey(d, "postsCount");
    user_ = NotificationUser::initWithDictionary(valueOf(d, "user"));
    targetUser_ = NotificationUser::initWithDictionary(valueOf(d, "targetUser"));
    incentive_ = NotificationUser::initWithDictionary(valueOf(d, "incentive"));
    // Cleared first, so that posts from an earlier load do not remain when the new value is no
    // list.
    targetPosts_.reset();
    const Json posts = valueOf(d, "targetPosts");
    // Entries that are not posts are skipped; a value that is no list gives none.
    if (posts.is_array()) {
        // An empty array gives a list without entries, which stays distinct from the absent list
        // left by any other value.
        targetPosts_.emplace();
        for (const auto& entry : posts) {
            if (auto post = NotificationUser::initWithDictionary(entry))
                targetPosts_->push_back(std::move(post));
        }
    }
    celebrityIncentive_ = CelebrityIncentive::initWithDictionary(valueOf(d, "celebrityIncentive"));
    // The flag is not taken from the JSON: an item loaded from the service starts unread, and only
    // the archive brings a set flag back.
    read_ = false;
}

std::shared_ptr<NotificationUser> Notification::firstTargetPost() const {
    // Covers both the absent and the empty list, since front() on an empty vector is undefined.
    if (!targetPosts_ || targetPosts_->empty())
        return nullptr;
    return targetPosts_->front();
}

void Notification::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, notificationIdentifier_, "notificationIdentifier");
    encodeNumber(coder, action_, "action");
    encodeDate(coder, created_, "created");
    encodeNumber(coder, otherUsersCount_, "otherUsersCount");
    encodeNumber(coder, postsCount_, "postsCount");
    coder.encodeObject(user_, "user");
    coder.encodeObject(targetUser_, "targetUser");
    // An absent list writes no key at all, because dereferencing the empty optional would be
    // undefined.
    if (targetPosts_)
        coder.encodeObject(foundation::ArchiveValue::objects(*targetPosts_), "targetPosts");
    coder.encodeObject(incentive_, "incentive");
    coder.encodeObject(celebrityIncentive_, "celebrityIncentive");
    coder.encodeBool(read_, "read");
}

void Notification::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    notificationIdentifier_ = decodeNumber(coder, "notificationIdentifier");
    action_ = decodeNumber(coder, "action");
    created_ = coder.decodeDate("created");
    otherUsersCount_ = decodeNumber(coder, "otherUsersCount");
    postsCount_ = decodeNumber(coder, "postsCount");
    user_ = coder.decodeObjectOfClass<NotificationUser>("user");
    targetUser_ = coder.decodeObjectOfClass<NotificationUser>("targetUser");
    const foundation::ArchiveValue posts = coder.decodeObject("targetPosts");
    targetPosts_.reset();
    // Without stored elements the list stays absent, as the reset above left it, rather than
    // becoming an empty one.
    if (posts.elements())
        targetPosts_ = posts.objectsAs<NotificationUser>();
    incentive_ = coder.decodeObjectOfClass<NotificationUser>("incentive");
    celebrityIncentive_ = coder.decodeObjectOfClass<CelebrityIncentive>("celebrityIncentive");
    read_ = coder.decodeBool("read");
}
