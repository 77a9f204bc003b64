#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/service/LRVSNSLoginProtocol.h"
#include "app/social/LRVFacebookDefaults.h"
#include "platform/foundation/Error.h"

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Image;
}

// The owner of the user's Facebook login on top of the Facebook client's active session.
class LRVFBManager : public LRVFacebookLoginProtocol {
  public:
    using Completion = std::function<void()>;
    using Cancellation = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static LRVFBManager& sharedManager();
    ~LRVFBManager() override;

    // The permission sets a login asks for.
    static const std::vector<std::string>& readPermissions();
    static const std::vector<std::string>& publishPermissions();
    // The active session holds every permission of the set.
    bool hasReadPermission() const;
    bool hasPublishPermission() const;

    // Completes at once while the session is open with the permissions asked for; an
    // open session that lacks them asks for them; without a session the user logs in
    // afresh. Each callback may be empty.
    void openSessionIfNeededWithPublishPermission(bool publish, Completion completion,
                                                  Cancellation cancellation, Failure failure);
    // Logs in afresh through the browser; a cancelled or failed login closes the session.
    void openSessionWithPublishPermission(bool publish, Completion completion,
                                          Cancellation cancellation, Failure failure);
    // Stores the identity of the session's user ("me").
    void reloadAccountInfoWithCompletion(Completion completion, Failure failure);
    // Forgets the stored identity and closes the session, clearing its token cache.
    void closeSession();
    // Stores the identity; an identifier, name or token that is missing or blank clears
    // all of it and closes the session.
    void setCurrentFacebookID(const std::optional<std::string>& facebookID,
                              const std::optional<std::string>& facebookName,
                              const std::optional<std::string>& facebookToken,
                              const std::optional<std::string>& facebookProfileImageURLString);
    // Posts the photo to "me/photos" ("source", and "message" when given), asking for the
    // publish permissions first when the session lacks them; a refusal falls back to the
    // system's compose sheet when allowed. Each callback may be empty.
    void shareImage(const graphics::Image& image, const std::optional<std::string>& message,
                    bool allowSystemDialog, Completion completion, Cancellation cancellation,
                    Failure failure);
    // The request dialog inviting one friend.
    void inviteFacebookFriendWithFacebookID(const std::string& facebookID, Completion completion,
                                            Cancellation cancellation, Failure failure);

    // The error a failed login, post or invitation shows.
    static foundation::Error loginErrorFromError(const foundation::Error& error);
    static foundation::Error postErrorFromError(const foundation::Error& error);
    static foundation::Error inviteErrorFromError(const foundation::Error& error,
                                                  const std::string& targetName);

    // The client's active session is open and a Facebook identifier is stored.
    bool isSessionOpen() const;
    // The stored identity; each nullopt while no session is open.
    std::optional<std::string> facebookID() const override;
    std::optional<std::string> facebookToken() const override;
    std::optional<std::string> facebookName() const override;
    std::optional<std::string> facebookProfileImageURLString() const override;

    LRVFacebookDefaults& defaults() { return defaults_; }

  private:
    friend class foundation::Shared<LRVFBManager>;
    // Makes the cached session the active one, opens it without asking when it holds a
    // token, and watches the application come back to the front.
    LRVFBManager();
    void applicationDidBecomeActive();

    // A stored value, or nullopt while no session is open.
    std::optional<std::string> whileOpen(std::optional<std::string> value) const;

    LRVFacebookDefaults defaults_;
};
