#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/service/LRVSNSLoginProtocol.h"
#include "app/social/LRVTwitterDefaults.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
}
namespace graphics {
class Image;
}
namespace kits {
class TwitterClient;
struct DeviceTwitterAccount;
class TwitterAccountStore;
}  // namespace kits

// The owner of the user's Twitter session: the stored session and the client built from
// it.
class LRVTWManager : public LRVTwitterLoginProtocol {
  public:
    using Completion = std::function<void()>;
    using Cancellation = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static LRVTWManager& sharedManager();
    ~LRVTWManager() override;

    // The client holds an access token and a Twitter identifier is stored.
    bool isSessionOpen() const;
    // The stored session; each nullopt while no session is open.
    std::optional<std::string> twitterID() const override;
    std::optional<std::string> twitterName() const override;
    std::optional<std::string> twitterToken() const override;
    std::optional<std::string> twitterTokenSecret() const override;
    std::optional<std::string> twitterScreenName() const override;
    std::optional<std::string> twitterProfileImageURLString() const override;
    // The name, else the screen name, else ""; nullopt while no session is open.
    std::optional<std::string> displayProfileName() const override;

    // Refreshes an open session; without one (or when the refresh fails) the user logs
    // in. Each callback may be empty.
    void openSessionIfNeededWithCompletion(Completion completion, Cancellation cancellation,
                                           Failure failure);
    // "@" and the screen name, else the name, else ""; nullopt while no session is open.
    std::optional<std::string> displayAccountIDOrProfileName() const;

    // The login: the device's Twitter accounts are asked for (a refusal is shown and
    // cancels). With none the user signs in on Twitter's page; one is offered for
    // confirmation, several in a sheet, each beside signing in with another account.
    void openSessionWithCompletion(Completion completion, Cancellation cancellation,
                                   Failure failure);
    // Opens the session for the screen name the service knows: a refresh when the open
    // session is that user's, else the device's account of that name, else the sign-in
    // page with the name as a hint.
    void openSessionForTwitterScreenNameIfNeeded(const std::optional<std::string>& screenName,
                                                 Completion completion, Cancellation cancellation,
                                                 Failure failure);
    // The device's Twitter accounts; a refused access shows its alert, then cancels.
    void loadSystemAccountsWithCompletion(
        std::function<void(const std::vector<kits::DeviceTwitterAccount>&)> completion,
        Cancellation cancellation, Failure failure);
    // A session from a device account: the device trades its credential for a token of
    // this application (reverse auth). Any failure closes the session.
    void openSessionWithSystemAccount(const kits::DeviceTwitterAccount& account,
                                      Completion completion, Failure failure);
    // The sign-in page: a request token, Twitter's page in the application, then the
    // verifier exchanged for the user's token. The callback must carry the request token
    // and a verifier. Any failure closes the session.
    void openSessionWithNewAccountWithScreenName(const std::optional<std::string>& screenName,
                                                 Completion completion, Cancellation cancellation,
                                                 Failure failure);
    // Verifies the session's credentials and stores the user's current identity; a
    // failure leaves the stored session as it was.
    void refreshSessionWithCompletion(Completion completion, Failure failure);
    // Forgets the session and goes back to the application-only client.
    void closeSession();
    // Stores a session; an identifier, token, secret or screen name that is missing or
    // blank clears all of it. A stored session is also offered to the device's accounts
    // when the application may use them.
    void setCurrentTwitterID(const std::optional<std::string>& twitterID,
                             const std::optional<std::string>& twitterName,
                             const std::optional<std::string>& twitterToken,
                             const std::optional<std::string>& twitterTokenSecret,
                             const std::optional<std::string>& twitterScreenName,
                             const std::optional<std::string>& twitterProfileImageURLString);
    // Tweets the photo: the message cut to 90 characters and the share page, joined by
    // "\n". A refused tweet falls back to the system's compose sheet when allowed, except
    // for a duplicate status. Each callback may be empty.
    void shareImage(const graphics::Image& image, const std::string& message,
                    const std::optional<std::string>& sharePageURL, bool allowSystemDialog,
                    Completion completion, Cancellation cancellation, Failure failure);
    // Tweets an invitation at the friend; cancellation is never called.
    void inviteTwitterFriendWithScreenName(const std::string& screenName, Completion completion,
                                           Cancellation cancellation, Failure failure);
    // The status text of a tweet: the cut message (when not blank) and the share page.
    static std::string statusTextWithMessage(const std::string& message,
                                             const std::optional<std::string>& sharePageURL);
    // The message as a tweet carries it: its first 90 characters.
    static std::string cutMessage(const std::string& message);

    // The error a failed login, tweet or invitation shows.
    static foundation::Error loginErrorFromError(const foundation::Error& error);
    foundation::Error postErrorFromError(const foundation::Error& error) const;
    foundation::Error inviteErrorFromError(const foundation::Error& error,
                                           const std::string& targetName) const;

    LRVTwitterDefaults& defaults() { return defaults_; }
    kits::TwitterClient& twitterAPI() { return *twitterAPI_; }
    void setTwitterAPI(std::unique_ptr<kits::TwitterClient> client);

  private:
    friend class foundation::Shared<LRVTWManager>;
    void presentComposeSheet(const graphics::Image& image, const std::string& message,
                             const std::optional<std::string>& sharePageURL, Completion completion,
                             Cancellation cancellation);
    LRVTWManager();

    // The device's account of `screenName` (a failure there goes to the page), else the
    // sign-in page with the name as a hint.
    void openSessionWithDeviceAccountNamed(const std::string& screenName, Completion completion,
                                           Cancellation cancellation, Failure failure);
    // Offers the one account for confirmation, or shows the sheet of several.
    void chooseSystemAccount(const std::vector<kits::DeviceTwitterAccount>& accounts,
                             Completion completion, Cancellation cancellation, Failure failure);

    // A stored value, or nullopt while no session is open.
    std::optional<std::string> whileOpen(std::optional<std::string> value) const;

    // Stores what a sign-in gave and the user's name and picture when they can be read.
    static void storeSignedInUser(kits::TwitterClient client, const std::string& userID,
                                  const std::string& token, const std::string& tokenSecret,
                                  const std::string& screenName, Completion completion);

    LRVTwitterDefaults defaults_;
    std::unique_ptr<kits::TwitterClient> twitterAPI_;
    std::unique_ptr<kits::TwitterAccountStore> accountStore_;
};
