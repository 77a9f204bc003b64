#pragma once

#include <functional>
#include <memory>

#include "app/uikit/SNSBaseViewController.h"

class User;

// A member's profile. Openers take a new screen from defaultViewController (or a segue),
// set transNavi and prepare it with the user (often one that carries only its
// identifier), and may give a handler to hear of follows. What stands here is that entry;
// the profile itself is still to come.
class LRVProfileViewController : public SNSBaseViewController {
  public:
    using DidFollowHandler = std::function<void(bool follow)>;

    static constexpr const char* kStoryboardName = "MainStoryboard";
    static constexpr const char* kStoryboardIdentifier = "ProfileController";

    // Registers the scene in the main storyboard (once).
    static void registerScene();
    // A new screen from the main storyboard.
    static std::shared_ptr<LRVProfileViewController> defaultViewController();

    void prepareWithUser(const std::shared_ptr<User>& user) { user_ = user; }
    // As prepareWithUser; a seller's profile starts on `withSelectedTabType`.
    void prepareWithUser(const std::shared_ptr<User>& user, unsigned long withSelectedTabType);
    // The entry of a URL-scheme action or a push: a seller's profile starts on tab 1.
    void prepareForURLSchemeWithUser(const std::shared_ptr<User>& user);
    const std::shared_ptr<User>& user() const { return user_; }
    unsigned long selectedTabType() const { return selectedTabType_; }
    const DidFollowHandler& didFollowHandler() const { return didFollowHandler_; }
    void setDidFollowHandler(DidFollowHandler handler) { didFollowHandler_ = std::move(handler); }

  private:
    std::shared_ptr<User> user_;
    unsigned long selectedTabType_ = 0;
    DidFollowHandler didFollowHandler_;
};
