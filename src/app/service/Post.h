#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/Comment.h"
#include "app/service/ModelObject.h"
#include "app/service/User.h"

namespace graphics {
class AttributedString;
}

// A photo post.
class Post : public ModelObject {
  public:
    using Comments = std::vector<std::shared_ptr<Comment>>;
    using Users = std::vector<std::shared_ptr<User>>;
    // Photo URLs as sent; an entry may be missing.
    using Photos = std::vector<std::optional<std::string>>;

    // nullptr for anything but a dictionary.
    static std::shared_ptr<Post> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // A mention text and at least one mentioned user dictionary.
    bool useMention() const;
    // The caption for display: mention markers shown as the members' names and linked to
    // "id" + identifier, hashtags linked (the text of the post cells and their heights).
    graphics::AttributedString commentAttributedText() const;

    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> v) { identifier_ = v; }
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> v) { text_ = std::move(v); }
    // The message with mention markers.
    const std::optional<std::string>& mentionText() const { return mentionText_; }
    void setMentionText(std::optional<std::string> v) { mentionText_ = std::move(v); }
    // The user dictionaries as sent.
    const std::optional<Json>& mentionUsers() const { return mentionUsers_; }
    void setMentionUsers(std::optional<Json> v) { mentionUsers_ = std::move(v); }
    std::optional<std::int64_t> commentsCount() const { return commentsCount_; }
    void setCommentsCount(std::optional<std::int64_t> v) { commentsCount_ = v; }
    // Absent when the answer had no comment list; callers may add to it.
    const std::optional<Comments>& comments() const { return comments_; }
    std::optional<Comments>& comments() { return comments_; }
    void setComments(std::optional<Comments> v) { comments_ = std::move(v); }
    std::optional<double> created() const { return created_; }
    void setCreated(std::optional<double> v) { created_ = v; }
    std::optional<std::int64_t> likeCount() const { return likeCount_; }
    void setLikeCount(std::optional<std::int64_t> v) { likeCount_ = v; }
    std::optional<std::int64_t> viewCount() const { return viewCount_; }
    void setViewCount(std::optional<std::int64_t> v) { viewCount_ = v; }
    const std::optional<Photos>& photos() const { return photos_; }
    void setPhotos(std::optional<Photos> v) { photos_ = std::move(v); }
    const std::optional<std::string>& shareURL() const { return shareURL_; }
    void setShareURL(std::optional<std::string> v) { shareURL_ = std::move(v); }
    const std::shared_ptr<User>& user() const { return user_; }
    void setUser(std::shared_ptr<User> v) { user_ = std::move(v); }
    bool liked() const { return liked_; }
    void setLiked(bool v) { liked_ = v; }
    // One User per mention user dictionary, in order.
    const Users& mentionedUsers() const { return mentionedUsers_; }
    void setMentionedUsers(Users v) { mentionedUsers_ = std::move(v); }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::int64_t> identifier_;
    std::optional<std::string> text_;
    std::optional<std::string> mentionText_;
    std::optional<Json> mentionUsers_;
    std::optional<std::int64_t> commentsCount_;
    std::optional<Comments> comments_;
    std::optional<double> created_;
    std::optional<std::int64_t> likeCount_;
    std::optional<std::int64_t> viewCount_;
    std::optional<Photos> photos_;
    std::optional<std::string> shareURL_;
    std::shared_ptr<User> user_;
    bool liked_ = false;
    Users mentionedUsers_;
};
