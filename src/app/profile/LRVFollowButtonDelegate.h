#pragma once

// Hears the follow state the service answered to a follow button's request.
class LRVFollowButtonDelegate {
  public:
    virtual ~LRVFollowButtonDelegate() = default;
    virtual void followButtonDidSelectOn(bool on) {}
};
