#pragma once

#include <memory>

#include "app/uikit/SNSBaseViewController.h"

class User;

// A member's profile. Openers take a new screen from defaultViewController, set transNavi
// and prepare it with the user (often one that carries only its identifier).
class LRVProfileViewController : public SNSBaseViewController {
  public:
    static constexpr const char* kStoryboardIdentifier = "ProfileController";

    // A new screen of the storyboard "MainStoryboard".
    static std::shared_ptr<LRVProfileViewController> defaultViewController();
    static void registerScene();

    void prepareWithUser(const std::shared_ptr<User>& user);
    // As prepareWithUser; a seller's profile starts on `withSelectedTabType`.
    void prepareWithUser(const std::shared_ptr<User>& user, unsigned long withSelectedTabType);
    // The entry of a URL-scheme action or a push: a seller's profile starts on tab 1.
    void prepareForURLSchemeWithUser(const std::shared_ptr<User>& user);

    std::shared_ptr<User> user() const { return user_; }
    unsigned long selectedTabType() const { return selectedTabType_; }

  private:
    std::shared_ptr<User> user_;
    unsigned long selectedTabType_ = 0;
};
