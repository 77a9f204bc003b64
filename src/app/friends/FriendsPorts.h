#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/friends/IDSearchFlow.h"
#include "app/friends/PhoneVerificationFlow.h"
#include "app/social/OutsideNetwork.h"
#include "platform/foundation/JsonFwd.h"

class ConfigurationPort;
class MemberRelations;
class NetworkSessions;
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

    // The member's account on the service beyond who the member is and the networks linked to
    // it: the verified phone number.
    class Profile {
      public:
        virtual ~Profile() = default;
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
        // A page of the Facebook or Twitter friends on the service.
        virtual void findByNetwork(OutsideNetwork network, long page, Answer done,
                                   Failure failed) = 0;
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
    std::shared_ptr<NetworkSessions> networks;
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
