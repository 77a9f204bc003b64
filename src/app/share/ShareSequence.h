#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/social/NetworkSessions.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Image.h"

class UsageLogPort;
class WindowOverlay;

// What the share button sets going: the photo to the own service, then to Facebook, Twitter
// and mixi in that order, then the errors, the post incentive, the reward wallpaper, the
// usage stamps and the way back to the timeline. Each step starts from the previous one's
// answer; no two run at once. It reaches the world only through the ports below, which the
// share screen wires to the real service, networks and views (and tests to fakes).
//
// Main thread only. A running sequence keeps itself alive through its pending answers; once
// the screen is gone the next step dismisses the overlay and ends the run.
class ShareSequence : public std::enable_shared_from_this<ShareSequence> {
  public:
    using Error = std::optional<foundation::Error>;

    using Outcome = NetworkSessions::Outcome;
    // Posts the photo with the caption as the service takes it (`message`, mentions as
    // markers) and the mentioned members (`mentions`, a JSON list); exactly one of the handlers
    // runs, on the main thread.
    class OwnService {
      public:
        virtual ~OwnService() = default;
        virtual void postPhoto(const graphics::Image& photo, const std::string& message,
                               const std::string& mentions,
                               std::function<void(const Json& answer)> completion,
                               std::function<void(const foundation::Error& error)> failure) = 0;
    };

    // What a finished share earns: the post incentive, asked of its registry until it is
    // completed, and one more reward wallpaper after every finished share.
    class Rewards {
      public:
        virtual ~Rewards() = default;
        virtual bool isPostIncentiveCompleted() = 0;
        // Asks the service; `done(result, code)` on the main thread.
        virtual void permitPostIncentive(std::function<void(int result, int code)> done) = 0;
        virtual void releaseWallpaper() = 0;
    };

    // The user-status attributes the share stamps carry.
    class UserStatus {
      public:
        virtual ~UserStatus() = default;
        virtual Json attributes() = 0;
    };

    // Where this photo has already gone, by earlier presses of the share button on the same
    // screen: a press after an outside network failed sends it only where it has not gone,
    // so that the own service, or a network that took it, never gets the same photo twice.
    struct Delivered {
        bool own = false;
        // The own service's post, when `own`.
        std::optional<std::int64_t> photoIdentifier;
        std::optional<std::string> sharePageURL;
        bool facebook = false;
        bool twitter = false;
        bool mixi = false;
        bool operator==(const Delivered&) const = default;
    };

    // What the member sees of the screen itself and where they go; everything but isPresent
    // must work once the screen has gone.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual bool isPresent() = 0;
        // One error text; several queue and appear one after another.
        virtual void showErrorMessage(const std::string& message) = 0;
        virtual void setSharePageURL(const std::optional<std::string>& url) = 0;
        // The photo has reached one more target: what the next press is told.
        virtual void setDelivered(const Delivered& delivered) = 0;
        virtual void goTimeline() = 0;
    };

    struct Ports {
        std::shared_ptr<OwnService> ownService;
        // The outside networks take the plain caption (display names) and the post's page or
        // the product site; `error` comes only with Failed.
        std::shared_ptr<NetworkSessions> networks;
        std::shared_ptr<Rewards> rewards;
        std::shared_ptr<UsageLogPort> usageLog;
        std::shared_ptr<UserStatus> status;
        // Black while the photo goes to the own service and Facebook, the gradient from the
        // Twitter step on.
        std::shared_ptr<WindowOverlay> overlay;
        std::shared_ptr<Screen> screen;
    };

    // The targets as the toggles show them when the share starts.
    struct Targets {
        bool own = false;
        bool facebook = false;
        bool twitter = false;
        bool mixi = false;
    };

    struct Request {
        graphics::Image photo;
        // As shown, with display names.
        std::string caption;
        // As the own service takes it.
        std::string message;
        std::string mentions;
        Targets targets;
        // A member (not a device-only user) whose photo went to the own service goes back to
        // the timeline at once; anyone else sees the success message first.
        bool member = false;
        bool deviceOnly = false;
        // Used when there is no share page.
        std::string productSiteURL;
        // Where earlier presses sent this photo.
        Delivered delivered;
    };

    // The seconds the success message stands before the timeline.
    static constexpr double kSuccessMessageDelay = 0.4;
    // The registry's action of a post.
    static constexpr long kPostIncentive = 2;
    static constexpr int kIncentiveGranted = 2;

    static std::shared_ptr<ShareSequence> make(Ports ports, Request request);

    // Runs the steps; call once.
    void start();

    // The own service's answer: "photo_id" as a number (a number as is, decimal text
    // converted, anything else none) and "url" as a page address (none when missing, blank
    // or not a URL).
    static std::optional<std::int64_t> photoIdentifierOf(const Json& answer);
    static std::optional<std::string> sharePageOf(const Json& answer);
    // The stamp of a finished outside share (OutsideNetworkPostAction) with its "sns_id".
    static void stampShare(UsageLogPort& log, UserStatus& status, int snsID);

    ShareSequence(Ports ports, Request request);

  private:
    struct Results {
        std::optional<std::int64_t> photoIdentifier;
        std::optional<std::string> sharePageURL;
        Error facebook;
        Error twitter;
        Error mixi;
    };

    // False (with the overlay dismissed) once the screen has gone.
    bool screenStillThere();
    void postForLirvane();
    void afterOwnPost(std::optional<std::int64_t> photoIdentifier,
                      std::optional<std::string> sharePageURL);
    // The next outside step after `network`, or the final step.
    void postToNetwork(OutsideNetwork network);
    // Records that the photo reached `network` and tells the screen.
    void markDelivered(OutsideNetwork network);
    void finishSharing();
    void openPostIncentive(std::function<void(bool granted)> completion);
    void stampShare(OutsideNetwork network);

    Ports ports_;
    Request request_;
    Results results_;
    bool started_ = false;
};
