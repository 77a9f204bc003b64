/*
 * Holds one comment with its text, author, like state and creation time, as a model object that
 * can be loaded from a dictionary or an archive. Plain setters let callers change a loaded comment
 * in place; they store what they are given and notify nobody.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/ModelObject.h"
#include "app/service/User.h"

// A comment on a post.
class Comment : public ModelObject {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<Comment> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> v) { identifier_ = v; }
    const std::optional<std::string>& comment() const { return comment_; }
    // Stores the text uncut; the length limit is applied in loadDictionary.
    void setComment(std::optional<std::string> v) { comment_ = std::move(v); }
    // The user dictionaries as sent.
    const std::optional<Json>& mentionUsers() const { return mentionUsers_; }
    void setMentionUsers(std::optional<Json> v) { mentionUsers_ = std::move(v); }
    std::optional<std::int64_t> likeCount() const { return likeCount_; }
    // Independent of setLiked: a caller that toggles the like has to adjust the count itself.
    void setLikeCount(std::optional<std::int64_t> v) { likeCount_ = v; }
    const std::shared_ptr<User>& user() const { return user_; }
    // The User is shared, not copied, so a change made to it through another pointer shows here
    // too.
    void setUser(std::shared_ptr<User> v) { user_ = std::move(v); }
    std::optional<double> created() const { return created_; }
    void setCreated(std::optional<double> v) { created_ = v; }
    bool liked() const { return liked_; }
    void setLiked(bool v) { liked_ = v; }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::int64_t> identifier_;
    std::optional<std::string> comment_;
    std::optional<Json> mentionUsers_;
    std::optional<std::int64_t> likeCount_;
    std::shared_ptr<User> user_;
    std::optional<double> created_;
    // A plain flag, so "not liked" and "not known" look the same, unlike the optional fields
    // above.
    bool liked_ = false;
};
