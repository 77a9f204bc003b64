#pragma once

#include <memory>

#include "app/uikit/LRVToggleButton.h"

class LRVFollowButtonDelegate;
class MemberRelations;
class SignedInMember;
class User;

// The follow / following toggle of profile headers and info rows. Turning it sends the
// request, keeps the button still until the answer, then shows the state the service
// answered (or, on failure, the state before the tap) and tells the delegate of answers.
// It never changes the user's follow flag or counts: its delegates do. Its owner hands it the
// signed-in account and the follow port the request is sent through.
class LRVFollowButton : public LRVToggleButton {
  public:
    LRVFollowButton(std::shared_ptr<SignedInMember> member,
                    std::shared_ptr<MemberRelations> relations);
    LRVFollowButton(const graphics::Rect& frame, std::shared_ptr<SignedInMember> member,
                    std::shared_ptr<MemberRelations> relations);

    // Shows the user's follow state without sending anything.
    void setUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    // A follow (true) or unfollow request; nothing without a user or for a device-only user.
    void setOn(bool on) override;
    void setUp() override;

    graphics::Image onImage() const override;
    graphics::Image offImage() const override;
    std::optional<std::string> onText() const override;
    std::optional<std::string> offText() const override;
    std::optional<graphics::Color> onTextColor() const override;
    std::optional<graphics::Color> offTextColor() const override;

    std::shared_ptr<LRVFollowButtonDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<LRVFollowButtonDelegate>& delegate) {
        delegate_ = delegate;
    }

  private:
    // The state shown, with its looks, without a request.
    void show(bool on);

    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<MemberRelations> relations_;
    std::shared_ptr<User> user_;
    std::weak_ptr<LRVFollowButtonDelegate> delegate_;
};
