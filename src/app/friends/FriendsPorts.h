#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/friends/IDSearchFlow.h"
#include "app/friends/PhoneVerificationFlow.h"
#include "platform/foundation/JsonFwd.h"

class ConfigurationPort;
class MemberRelations;
class SignedInMember;
class UsageLogPort;
class WindowOverlay;
namespace foundation {
struct Error;
}
namespace graphics {
class Image;
}

// What the friend-search screens reach outside the feature, wired once by the shell.
struct FriendsPorts {
    using Done = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using Answer = std::function<void(const Json& answer)>;

    // The networks whose friends can be found.
    enum class Network { Facebook, Twitter };

    // The member's account on the service beyond who the member is: the networks linked to it
    // and the verified phone number.
    class Profile {
      public:
        virtual ~Profile() = default;
        // Whether the member's account is linked to `network`, to which account and its name
        // (Facebook's name, Twitter's screen name).
        virtual bool hasLinked(Network network) = 0;
        virtual std::optional<std::string> linkedID(Network network) = 0;
        virtual std::optional<std::string> linkedName(Network network) = 0;
        // The digest of the verified phone number, none before the number is verified.
        virtual std::optional<std::string> phoneNumberHash() = 0;
        // The member's account as the service holds it now.
        virtual void reload(Done done, Failure failed) = 0;
        // The verified number becomes the member's.
        virtual void setPhoneNumber(const std::string& number, Done done, Failure failed) = 0;
    };

    // The user status attributes of the usage log, with the member's level and identifier.
    class UserStatus {
      public:
        virtual ~UserStatus() = default;
        virtual Json attributes() = 0;
    };

    // The device's own sessions with the networks.
    class Sessions {
      public:
        virtual ~Sessions() = default;
        virtual bool isOpen(Network network) = 0;
        // The session's account and its name (Facebook's name, Twitter's screen name).
        virtual std::optional<std::string> sessionID(Network network) = 0;
        virtual std::optional<std::string> sessionName(Network network) = 0;
        // Opens a session unless one is open (Facebook's without publishing).
        virtual void openIfNeeded(Network network, Done opened, Done cancelled, Failure failed) = 0;
        // Opens Twitter's session for the screen name the service knows.
        virtual void openTwitterFor(const std::optional<std::string>& screenName, Done opened,
                                    Done cancelled, Failure failed) = 0;
        virtual void close(Network network) = 0;
        // Links the member's account on the service to the open session; `taken` when another
        // member holds that account.
        virtual void link(Network network, Done done, Failure taken, Failure failed) = 0;
        // Invites the person `target` (a Facebook ID, a Twitter screen name).
        virtual void invite(Network network, const std::string& target, Done done, Done cancelled,
                            Failure failed) = 0;
    };

    // The rewards for finished actions.
    class Incentives {
      public:
        virtual ~Incentives() = default;
        virtual bool isComplete(long code) = 0;
        // `done(resultType)`; a type of 0 grants the reward now.
        virtual void permit(long code, std::function<void(int resultType)> done) = 0;
        virtual std::optional<std::string> completeMessage(long code) = 0;
    };

    // The service's lists of people to find.
    class Lists {
      public:
        virtual ~Lists() = default;
        // A page of the network friends on the service.
        virtual void findByNetwork(Network network, long page, Answer done, Failure failed) = 0;
        // The members holding the address book's numbers.
        virtual void findByPhoneNumber(Answer done, Failure failed) = 0;
        // Another member's account by identifier.
        virtual void profile(const std::string& identifier, Answer done, Failure failed) = 0;
        // The people the service suggests following.
        virtual void suggestions(Answer done, Failure failed) = 0;
        // Sends the member's number digest and the address book's digests.
        virtual void addPhoneNumbers(const std::string& own, const std::string& list, Answer done,
                                     Failure failed) = 0;
    };

    // The icons of the found people.
    class Icons {
      public:
        virtual ~Icons() = default;
        using Picture = std::shared_ptr<const graphics::Image>;
        // Fetches the icon at `url` into the list's cache ahead of its row.
        virtual void prefetch(const std::string& url) = 0;
        // The icon at `url` from the shared image cache, else null, with `loaded` called on
        // the main thread when it arrives (and never when it cannot).
        virtual Picture icon(const std::string& url, std::function<void(Picture)> loaded) = 0;
    };

    // The feature's own.
    std::shared_ptr<IDSearchFlow::Finder> finder;
    std::shared_ptr<Profile> profile;
    std::shared_ptr<UserStatus> status;
    std::shared_ptr<Sessions> sessions;
    std::shared_ptr<Incentives> incentives;
    std::shared_ptr<Lists> lists;
    std::shared_ptr<Icons> icons;
    std::shared_ptr<PhoneVerificationFlow::Verifier> verifier;
    std::shared_ptr<PhoneVerificationFlow::Contacts> contacts;
    std::shared_ptr<PhoneVerificationFlow::Origin> origin;
    // What every feature shares.
    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<MemberRelations> relations;
    std::shared_ptr<UsageLogPort> usageLog;
    std::shared_ptr<ConfigurationPort> configuration;
    std::shared_ptr<WindowOverlay> overlay;
};
