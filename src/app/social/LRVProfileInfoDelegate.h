#pragma once

#include <functional>
#include <string>

// What a profile header (and the profile info row) reports. Every operation but the
// hashtag one is optional: its default is what the header does when nobody answers.
class LRVProfileInfoDelegate {
  public:
    virtual ~LRVProfileInfoDelegate() = default;

    // A hashtag link ("#…" or "＃…", decoded) was tapped.
    virtual void profileInfoDidSelectHashtag(const std::string& hashtag) = 0;
    virtual void profileInfoDidTapPhotoCountButton() {}
    virtual void profileInfoDidTapFollowCountButton() {}
    virtual void profileInfoDidTapFollowerCountButton() {}
    virtual void profileInfoDidTapLikedPhotoButton() {}
    virtual void profileInfoDidTapEditProfile() {}
    // The follow area was tapped; the delegate calls `completion` to let the button flip.
    // Returns false when it does not answer (the header then does nothing).
    virtual bool profileInfoDidTapFollowButtonWithCompletion(std::function<void()> completion) {
        return false;
    }
};
