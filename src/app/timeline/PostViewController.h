#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/uikit/SNSBaseViewController.h"

class Post;

// The single-post screen. What stands here is its entry: the post (or only its
// identifier) and the flags the opening screen sets before it appears; the post cell,
// comments and comment bar are still to come.
class PostViewController : public SNSBaseViewController {
  public:
    using DeleteCompleteHandler = std::function<void(const std::shared_ptr<Post>& post)>;

    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "PostViewController";

    // Registers the scene in the main storyboard (once).
    static void registerScene();

    const std::shared_ptr<Post>& post() const { return post_; }
    void setPost(std::shared_ptr<Post> post) { post_ = std::move(post); }
    std::optional<std::int64_t> identifier() const { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> identifier) { identifier_ = identifier; }
    bool isScrollToBottom() const { return isScrollToBottom_; }
    void setIsScrollToBottom(bool on) { isScrollToBottom_ = on; }
    bool keyboardIsOpen() const { return keyboardIsOpen_; }
    void setKeyboardIsOpen(bool on) { keyboardIsOpen_ = on; }
    bool isFromNotificationView() const { return isFromNotificationView_; }
    void setIsFromNotificationView(bool on) { isFromNotificationView_ = on; }
    const DeleteCompleteHandler& deleteCompleteHandler() const { return deleteCompleteHandler_; }
    void setDeleteCompleteHandler(DeleteCompleteHandler handler) {
        deleteCompleteHandler_ = std::move(handler);
    }

  private:
    std::shared_ptr<Post> post_;
    std::optional<std::int64_t> identifier_;
    bool isScrollToBottom_ = false;
    bool keyboardIsOpen_ = false;
    bool isFromNotificationView_ = false;
    DeleteCompleteHandler deleteCompleteHandler_;
};
