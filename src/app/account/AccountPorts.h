#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/social/OutsideNetwork.h"
#include "app/usage/UsageLogPort.h"

class ConfigurationPort;
class NetworkSessions;
class SignedInMember;
class WindowOverlay;
namespace graphics {
class Image;
}
namespace foundation {
struct Error;
}
namespace ui {
class ViewController;
}

// What the account and settings screens reach outside the feature, wired once by the shell.
struct AccountPorts {
    using Done = std::function<void()>;
    using Failure = std::function<void(const foundation::Error&)>;
    using Picture = std::shared_ptr<const graphics::Image>;

    // The rewards granted once per device.
    enum class Reward { AccountCreation, BulkFollow };
    // What a member's push notifications can come from.
    enum class PushSource { Likes, Comments, Follows };

    // The signed-in account's own details beyond who it is: what the member shows and chose,
    // and what proves the member to the token server.
    class Profile {
      public:
        virtual ~Profile() = default;
        virtual std::optional<std::string> displayName() = 0;
        // What a mail to the support team says about the member's account.
        virtual std::optional<std::string> recoveryInfo() = 0;
        // The token server's token and the emergency token that enciphers what proves the
        // member.
        virtual std::optional<std::string> tokenServerToken() = 0;
        virtual std::optional<std::string> emergencyToken() = 0;
        // The public ID and whether a search finds it (1) or not.
        virtual std::optional<std::string> publicID() = 0;
        virtual std::optional<std::int64_t> publicIDVisibility() = 0;
        virtual bool pushNotificationsEnabled() = 0;
        // The member's push setting for `source` as the service last sent it.
        virtual std::optional<std::int64_t> pushSetting(PushSource source) = 0;
        virtual bool hasVerifiedEmailAddress() = 0;
        // The member's icon as cached, else null.
        virtual Picture cachedIcon() = 0;
        // The member's icon from the service; null when there is none.
        virtual void loadIcon(std::function<void(Picture)> done) = 0;
        // The member's own profile from the service.
        virtual void loadProfile(Done done, Failure failed) = 0;
    };

    // Pictures of the service by address.
    class Pictures {
      public:
        virtual ~Pictures() = default;
        // The cached picture at `url`, else null, with `loaded` called when it arrives.
        virtual Picture picture(const std::string& url, std::function<void(Picture)> loaded) = 0;
    };

    // The service's sign-up and log-in of a device-only user, and what follows them.
    class Registration {
      public:
        virtual ~Registration() = default;
        // A new member with `nickname`.
        virtual void signUp(const std::string& nickname, Done done, Failure failed) = 0;
        // The log-in of the member who holds the network's open session (Facebook or
        // Twitter); a sign-up, with `nickname` when given, when no member does.
        virtual void logInWithSession(OutsideNetwork network,
                                      const std::optional<std::string>& nickname, Done loggedIn,
                                      Done signedUp, Failure failed) = 0;
        // The log-in with a public ID or an e-mail address and a password, sent as typed.
        virtual void logIn(const std::string& idOrAddress, const std::string& password, Done done,
                           Failure failed) = 0;
        // The member's wallpapers and rewards again, after a log-in.
        virtual void reloadRewards() = 0;
        // Where the sign-up under way started, kept until its reward or the flow's close.
        virtual std::optional<std::string> signUpOrigin() = 0;
        virtual void forgetSignUpOrigin() = 0;
        // The celebrity and the address the application was downloaded from, if known.
        virtual std::optional<std::string> downloadCelebrity() = 0;
        virtual std::optional<std::string> downloadURL() = 0;
        // Closes the registration flow shown over the window, if one is.
        virtual void closeFlow() = 0;
    };

    // The device the application runs on.
    class Device {
      public:
        virtual ~Device() = default;
        // What a mail to the support team says about the device.
        virtual std::string mailBody() = 0;
        // The status bar's network activity indicator.
        virtual void showNetworkActivity(bool visible) = 0;
        // Hands an address to the system (a browser, a mail program).
        virtual void openURL(const std::string& url) = 0;
    };

    // The rewards the service grants once per device.
    class Rewards {
      public:
        virtual ~Rewards() = default;
        // Whether the device had `reward` already.
        virtual bool has(Reward reward) = 0;
        // Asks for it; `done(true)` when it was granted.
        virtual void grant(Reward reward, std::function<void(bool granted)> done) = 0;
    };

    std::shared_ptr<UsageLogPort> log;
    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<Profile> profile;
    std::shared_ptr<NetworkSessions> networks;
    std::shared_ptr<WindowOverlay> overlay;
    std::shared_ptr<ConfigurationPort> configuration;
    std::shared_ptr<Pictures> pictures;
    std::shared_ptr<Registration> registration;
    std::shared_ptr<Rewards> rewards;
    std::shared_ptr<Device> device;
};
