#pragma once

class LRVLikeButton;

// Told what a like button did; both optional.
class LRVLikeButtonDelegate {
  public:
    virtual ~LRVLikeButtonDelegate() = default;
    // A device-only user tapped: offer registration. The state has not changed.
    virtual void likeButtonNeedsLogin(LRVLikeButton& button, bool selectOn) {}
    // The service answered; the delegate updates the post's liked flag and count.
    virtual void likeButtonDidSelectOn(LRVLikeButton& button, bool on) {}
};
