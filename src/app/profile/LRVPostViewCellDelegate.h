#pragma once

#include <cstdint>
#include <memory>
#include <string>

class LRVLikeButton;
class LRVPostViewCell;
class Post;
class User;

// What a profile post cell reports. Every operation is optional: the defaults do nothing.
class LRVPostViewCellDelegate {
  public:
    virtual ~LRVPostViewCellDelegate() = default;
    virtual void postViewCellDidSelectPost(const std::shared_ptr<Post>& post) {}
    // Returns false when the delegate does not answer it.
    virtual bool postViewCellDidSelectUser(const std::shared_ptr<User>& user) { return false; }
    virtual void postViewCellDidSelectMentionUserIdentifier(std::int64_t identifier) {}
    virtual void postviewCellDidSelectHashtag(const std::string& hashtag) {}
    virtual void postViewCellDidSelectCommentButton(const std::shared_ptr<Post>& post) {}
    virtual void postViewCellDidSelectOtherMenu(const std::shared_ptr<Post>& post) {}
    // A device-only user asked to like (or unlike): the delegate signs the user up first.
    virtual void postViewCell(LRVPostViewCell& cell,
                              const std::shared_ptr<LRVLikeButton>& needsLoginForButton,
                              bool changeLike) {}
    virtual void postViewCellDidChangeLike(LRVPostViewCell& cell, bool didChangeLike) {}
    virtual void postViewCellDidSelectLikeUsers(LRVPostViewCell& cell,
                                                const std::shared_ptr<Post>& post) {}
    virtual void postViewCellDidSelectCommentUsers(LRVPostViewCell& cell,
                                                   const std::shared_ptr<Post>& post) {}
};
