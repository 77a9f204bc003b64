#pragma once

// One fuzz input: service JSON into the user, post, comment and suggestion models, their archives,
// and the mention and hashtag text of what they hold. The libFuzzer program and the
// corpus test both call fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/account/Celebrity.h"
#include "app/account/LRVCelebrityDataSource.h"
#include "app/service/Comment.h"
#include "app/service/MentionDisplayText.h"
#include "app/service/NSDictionary+LRVSNSUserIdentityProtocol.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/support/NSString+LRVHastag.h"
#include "app/support/NSString+Mustache.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Utf16.h"

namespace modelsfuzz {

inline void exerciseText(const std::string& text) {
    (void)LRVHastag::hastags(text);
    (void)LRVHastag::createHashtagIfNeeded(text);
    (void)LRVHastag::lastHashtagComponent(text);
    const std::size_t length = foundation::utf16::length(text);
    for (std::size_t cursor : {std::size_t{0}, length / 2, length, length + 1}) {
        (void)LRVHastag::hashtagAtRange(text, {cursor, 0});
    }
    (void)Mustache::decodeHtmlUnicodeCharactersToString(text);
}

// Renders a mention text the way the comment and caption views do.
inline void exerciseMentions(const std::string& mentionText, const Json& mentionUsers) {
    std::vector<std::string> names;
    std::vector<std::string> keys;
    Json context = Json::object();
    if (mentionUsers.is_array()) {
        for (const Json& entry : mentionUsers) {
            auto name =
                foundation::json::stringFromValue(foundation::json::get(entry, "displayName"));
            if (!name || !entry.is_object())
                continue;
            const std::string key =
                "id" + std::to_string(LRVSNSUserDictionaryIdentity::identifierOfDictionary(entry));
            names.push_back(*name);
            keys.push_back(key);
            context[key] = *name;
        }
    }
    auto rendered = Mustache::getStringFromMustacheWithKeyData(mentionText, names, keys);
    auto ranges = Mustache::getAllRangesWithUserInfo(mentionText, context);
    if (rendered) {
        // Each name as the comment view links it (the text converted once, as it does).
        const std::u16string units = foundation::utf16::fromUtf8(*rendered);
        for (const auto& entry : Mustache::rangesWithinText(ranges, *rendered)) {
            (void)foundation::utf16::toUtf8(
                std::u16string_view(units).substr(entry.range.location, entry.range.length));
        }
    }
    exerciseText(mentionText);
}

// The display text the post and comment cells draw: every link must lie within it.
inline void exerciseDisplayText(const graphics::AttributedString& shown) {
    for (const auto& link : shown.links()) {
        if (link.range.location + link.range.length > shown.length())
            std::abort();
        (void)MentionDisplayText::isMemberOrHashtagLink(link.url);
        if (link.url.rfind("id", 0) == 0)
            (void)MentionDisplayText::memberIdentifierOfLink(link.url.substr(2));
    }
}

template <class Model>
inline void roundTrip(const std::shared_ptr<Model>& model) {
    if (!model)
        return;
    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(model);
    auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(data);
    if (back)
        (void)back->template objectAs<Model>();
}

inline void exerciseUser(const std::shared_ptr<User>& user) {
    if (!user)
        return;
    (void)user->snsUserType();
    (void)user->hasBanner();
    (void)user->hasLirvaneId();
    (void)user->accountSegmentTypeForUserLog();
    roundTrip(user);
}

inline void exerciseValue(const Json& value) {
    if (auto post = Post::initWithDictionary(value)) {
        (void)post->useMention();
        exerciseMentions(post->mentionText().value_or(""), post->mentionUsers().value_or(Json()));
        exerciseText(post->text().value_or(""));
        exerciseDisplayText(post->commentAttributedText());
        exerciseUser(post->user());
        for (const auto& user : post->mentionedUsers())
            exerciseUser(user);
        roundTrip(post);
    }
    if (auto comment = Comment::initWithDictionary(value)) {
        exerciseMentions(comment->comment().value_or(""), comment->mentionUsers().value_or(Json()));
        exerciseDisplayText(MentionDisplayText::commentAttributedText(*comment));
        roundTrip(comment);
    }
    exerciseUser(User::initWithDictionary(value));
    if (auto user = User::initWithDictionary(value))
        user->setPropertiesFromDictionary(value);
    const LRVSNSUserDictionaryIdentity identity(value);
    (void)identity.identifier();
    (void)identity.accountSegmentTypeForUserLog();
    // The follow suggestions' answer, and the icon addresses their rows would load.
    for (const auto& celebrity : LRVCelebrityDataSource::celebritiesFromAnswer(value)) {
        (void)celebrity->isFriend();
        (void)LRVUtilities::webURLStringOrNil(celebrity->iconFile());
    }
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = foundation::json::parse(text)) {
        exerciseValue(*value);
        // An answer's list of models.
        if (value->is_array()) {
            for (const Json& element : *value)
                exerciseValue(element);
        }
    } else {
        exerciseMentions(std::string(text), Json());
    }
    // The same bytes as an archive of a post (the per-member list files).
    if (auto root = foundation::KeyedUnarchiver::unarchiveObjectWithData(
            std::span<const std::uint8_t>(data, size))) {
        (void)root->objectAs<Post>();
    }
    return 0;
}

}  // namespace modelsfuzz
