#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/service/TypedCommonDataManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}

// The member's own profile: "myprofile.dat" holding a dictionary with "user" (the
// member's User) and "posts" (the member's Posts, pages in the order they were loaded).
class MyProfileDataManager : public TypedCommonDataManager<foundation::ArchiveValue::Dictionary> {
  public:
    using CompleteHandler = std::function<void()>;
    using FailedHandler = std::function<void(const foundation::Error& error)>;

    static MyProfileDataManager& sharedManager();

    std::optional<std::string> fileName() const override { return "myprofile.dat"; }
    // The profile dictionary; empty when there is no file or it holds no dictionary.
    foundation::ArchiveValue::Dictionary& myProfile() { return *managedData(); }

    // GET "/accounts/get/v3/<token>/<member>": stores the member's User and takes the
    // account's fields over, while the same member is signed in. A device-only user gets
    // the completion at once; an answer without an "account" dictionary stores nothing
    // and fails with the answer's error.
    void loadMyProfileCompleteHandler(CompleteHandler complete, FailedHandler failed);
    // GET "/timelines/getUserFeed/v2/<token>/<member>/<last>": last id 0 replaces "posts",
    // another appends the page.
    void loadMyPostsWithLastIdentifier(const Json& lastIdentifier, CompleteHandler complete,
                                       FailedHandler failed);

  protected:
    bool holdsMemberContent() const override { return true; }
    Data loadManagedData() override;

  private:
    friend class foundation::Shared<MyProfileDataManager>;
    MyProfileDataManager() = default;

    // Takes an answer of the member who asked; an error fails the request.
    using Apply = std::function<std::optional<foundation::Error>(MyProfileDataManager& self,
                                                                 const Json& JSON)>;
    // GET of "<format>" filled with the member's token, identifier and `lastIdentifier`;
    // a device-only user completes at once.
    void requestForMember(const std::string& pathFormat,
                          const std::optional<std::string>& lastIdentifier, Apply apply,
                          CompleteHandler complete, FailedHandler failed);
};
