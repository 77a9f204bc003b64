/*
 * Converts a post's comment between the service's dictionary, the object's fields and a keyed
 * archive. Text from the service is cut to a maximum length on the way in, and the author becomes
 * a nested User. Archiving writes the fields as they then stand, and decoding reads them back
 * under the same keys without cutting again.
 */
#include "app/service/Comment.h"

#include "platform/foundation/Utf16.h"

namespace {
const bool commentRegistered = foundation::Coding::registerClass<Comment>("Comment");

// The comment screen sends no comment longer than this (UTF-16 units, in wire form): a
// longer one never came from a member, and is cut rather than measured and laid out whole.
constexpr std::size_t kMaximumCommentLength = 3000;
}  // namespace

std::shared_ptr<Comment> Comment::initWithDictionary(const Json& dictionary) {
    return make<Comment>(dictionary);
}

void Comment::loadDictionary(const Json& d) {
    identifier_ = numberForKey(d, "identifier");
    comment_ = stringForKey(d, "comment");
    if (comment_)
        comment_ = std::string(foundation::utf16::prefix(*comment_, kMaximumCommentLength));
    // Kept as JSON instead of being turned into User objects, unlike the author below.
    mentionUsers_ = arrayForKey(d, "mentionUsers");
    likeCount_ = numberForKey(d, "likeCount");
    created_ = dateFromString(stringForKey(d, "created"));
    // Without a "user" entry the field keeps its former value, which is null for a new comment.
    if (const Json* user = foundation::json::get(d, "user"))
        user_ = User::initWithDictionary(*user);
    // The service's key is "myLike"; the archive uses "liked" for the same flag.
    liked_ = boolForKey(d, "myLike");
}

void Comment::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, identifier_, "identifier");
    coder.encodeObject(comment_, "comment");
    // An absent list writes no entry at all, while an empty one is still archived.
    if (mentionUsers_)
        coder.encodeObject(foundation::ArchiveValue::fromJson(*mentionUsers_), "mentionUsers");
    encodeNumber(coder, likeCount_, "likeCount");
    coder.encodeObject(user_, "user");
    encodeDate(coder, created_, "created");
    coder.encodeBool(liked_, "liked");
}

void Comment::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    identifier_ = decodeNumber(coder, "identifier");
    comment_ = coder.decodeString("comment");
    mentionUsers_ = decodeJsonArray(coder, "mentionUsers");
    likeCount_ = decodeNumber(coder, "likeCount");
    // Decoded as a User, the counterpart of encoding user_ as a nested object above.
    user_ = coder.decodeObjectOfClass<User>("user");
    created_ = coder.decodeDate("created");
    liked_ = coder.decodeBool("liked");
}
