#pragma once

#include <memory>
#include <optional>

#include "app/uikit/LRVToggleButton.h"

class LRVLikeButtonDelegate;
class Post;
class SignedInMember;

// The like toggle of a profile's post cell: a member's tap shows the new state at once and
// sends the like itself; the answer's state stays (a failure puts the old state back).
// It never changes the post; its delegate does. It widens to hold its whole title beside
// the heart its picture draws (the content insets the card gives it).
class LRVLikeButton : public LRVToggleButton {
  public:
    LRVLikeButton();
    explicit LRVLikeButton(const graphics::Rect& frame);

    // Shows the post's state without sending anything.
    void setPost(std::shared_ptr<Post> post);
    const std::shared_ptr<Post>& post() const { return post_; }
    // A requested state: sent for a member, offered to registration for a device-only
    // user, ignored without a post.
    void setOn(bool on) override;
    void setUp() override;

    graphics::Image onImage() const override;
    graphics::Image offImage() const override;
    std::optional<std::string> onText() const override;
    std::optional<std::string> offText() const override;
    std::optional<graphics::Color> onTextColor() const override;
    std::optional<graphics::Color> offTextColor() const override;

    // The person the button likes for: a tap sends in their sign-in of that moment.
    void setMember(std::shared_ptr<SignedInMember> member) { member_ = std::move(member); }

    std::shared_ptr<LRVLikeButtonDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVLikeButtonDelegate>& delegate) {
        delegate_ = delegate;
    }

  private:
    // Shows a state without sending it.
    void show(bool on);

    std::weak_ptr<LRVLikeButtonDelegate> delegate_;
    std::shared_ptr<Post> post_;
    std::shared_ptr<SignedInMember> member_;
};
