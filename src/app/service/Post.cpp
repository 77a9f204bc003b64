/*
 * Builds a post from a service dictionary and moves it in and out of a keyed archive.
 * loadDictionary fills the fields from JSON, while encodeWithCoder and initWithCoder form a pair
 * that must agree on keys and value kinds, so a new persistent field needs handling in all three.
 * Mentions are held twice: as the raw JSON list, which the display text needs, and as User
 * objects.
 */
#include "app/service/Post.h"

#include "app/service/MentionDisplayText.h"

namespace json = foundation::json;
using foundation::ArchiveValue;

namespace {
const bool postRegistered = foundation::Coding::registerClass<Post>("Post");
}

std::shared_ptr<Post> Post::initWithDictionary(const Json& dictionary) {
    return make<Post>(dictionary);
}

void Post::loadDictionary(const Json& d) {
    identifier_ = numberForKey(d, "identifier");
    text_ = stringForKey(d, "text");
    mentionText_ = stringForKey(d, "mentionText");
    mentionUsers_ = arrayForKey(d, "mentionUsers");
    commentsCount_ = numberForKey(d, "commentsCount");

    // Emptied first, so that a repeated load would not add to the users of an earlier one.
    mentionedUsers_.clear();
    if (mentionUsers_) {
        for (const auto& entry : *mentionUsers_) {
            if (auto user = User::initWithDictionary(entry))
                mentionedUsers_.push_back(std::move(user));
        }
    }
    // Without an array the comments stay absent, while an empty array gives a present, empty list.
    comments_.reset();
    if (auto list = arrayForKey(d, "comments")) {
        comments_.emplace();
        for (const auto& entry : *list) {
            if (auto comment = Comment::initWithDictionary(entry))
                comments_->push_back(std::move(comment));
        }
    }
    created_ = dateFromString(stringForKey(d, "created"));
    likeCount_ = numberForKey(d, "likeCount");
    viewCount_ = numberForKey(d, "viewCount");
    photos_.reset();
    if (auto list = arrayForKey(d, "photos")) {
        photos_.emplace();
        // An entry that gives no text keeps its place as nullopt, so positions match the service's
        // list. Unusable comments and mentioned users are skipped instead.
        for (const auto& entry : *list)
            photos_->push_back(json::stringFromValue(entry));
    }
    if (const Json* user = json::get(d, "user"))
        user_ = User::initWithDictionary(*user);
    shareURL_ = stringForKey(d, "shareURL");
    // The service's key is "myLike" but the archive's is "liked", so the two readers must not
    // share one key.
    liked_ = boolForKey(d, "myLike");
}

bool Post::useMention() const {
    // Marker text is of no use without users to take names from, so an empty list counts as no
    // mentions and text_ is shown.
    return mentionText_.has_value() && mentionUsers_ && !mentionUsers_->empty();
}

void Post::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeNumber(coder, identifier_, "identifier");
    coder.encodeObject(text_, "text");
    coder.encodeObject(mentionText_, "mentionText");
    // Optional lists are written only when present, which lets initWithCoder leave them absent
    // again.
    if (mentionUsers_)
        coder.encodeObject(ArchiveValue::fromJson(*mentionUsers_), "mentionUsers");
    encodeNumber(coder, commentsCount_, "commentsCount");
    if (comments_)
        coder.encodeObject(ArchiveValue::objects(*comments_), "comments");
    encodeDate(coder, created_, "created");
    encodeNumber(coder, likeCount_, "likeCount");
    encodeNumber(coder, viewCount_, "viewCount");
    if (photos_) {
        ArchiveValue::Array list;
        // A photo without a URL is still written as an entry. initWithCoder turns an entry that is
        // no string back into nullopt, so the positions survive the archive.
        for (const auto& photo : *photos_)
            list.emplace_back(photo);
        coder.encodeObject(ArchiveValue(std::move(list)), "photos");
    }
    coder.encodeObject(shareURL_, "shareURL");
    coder.encodeObject(user_, "user");
    coder.encodeBool(liked_, "liked");
    coder.encodeObject(ArchiveValue::objects(mentionedUsers_), "mentionedUsers");
}

void Post::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    identifier_ = decodeNumber(coder, "identifier");
    text_ = coder.decodeString("text");
    mentionText_ = coder.decodeString("mentionText");
    mentionUsers_ = decodeJsonArray(coder, "mentionUsers");
    commentsCount_ = decodeNumber(coder, "commentsCount");
    const ArchiveValue comments = coder.decodeObject("comments");
    comments_.reset();
    // Assigning without this check would turn absent comments into a present, empty list.
    if (comments.elements())
        comments_ = comments.objectsAs<Comment>();
    created_ = coder.decodeDate("created");
    likeCount_ = decodeNumber(coder, "likeCount");
    viewCount_ = decodeNumber(coder, "viewCount");
    photos_.reset();
    const ArchiveValue photos = coder.decodeObject("photos");
    if (const ArchiveValue::Array* list = photos.elements()) {
        photos_.emplace();
        for (const auto& entry : *list) {
            const std::string* url = entry.string();
            photos_->push_back(url ? std::optional<std::string>(*url) : std::nullopt);
        }
    }
    shareURL_ = coder.decodeString("shareURL");
    user_ = coder.decodeObjectOfClass<User>("user");
    liked_ = coder.decodeBool("liked");
    // Read from its own key, not rebuilt from mentionUsers_, so both forms have to be written
    // together.
    mentionedUsers_ = coder.decodeArrayOfObjectsOfClass<User>("mentionedUsers");
}

graphics::AttributedString Post::commentAttributedText() const {
    // Passes both texts along; useMention() decides which of them is displayed.
    return MentionDisplayText::attributedText(text_, mentionText_, mentionUsers_, useMention());
}
