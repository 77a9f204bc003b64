/*
 * Builds account ports around one World, which a test fills in beforehand and reads afterwards.
 * The usage log, the networks and the overlay all write to its events, so the order of steps
 * across different ports can be compared as a single list. The answer and the linked flag are read
 * while portsOf runs, so changing them later has no effect on ports already made. The fakes keep a
 * reference or pointer to the World, which therefore has to outlive them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/account/AccountPorts.h"
#include "app/uikit/WindowOverlay.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "support/NetworkSessionsFake.h"
#include "support/SharedPortFakes.h"

// Fakes of the account feature's ports for the flows' tables: each records what it was asked
// in one list of events and answers at once, as the world says.
namespace accountfakes {

using Network = OutsideNetwork;
using Events = std::vector<std::string>;

// How the outside answers: the network's sign-in, and the service's link or unlink after it.
enum class Answer { Completed, Cancelled, Failed, Refused, Taken };

inline std::string nameOf(Network network) {
    return sharedfakes::NetworkSessionsFake::lowercaseName(network);
}

// The text goes under the key of the localized description, so showing an error made from "no
// luck" on the overlay records "error no luck".
inline foundation::Error errorSaying(const char* text) {
    return foundation::Error("test", 1, Json{{foundation::kLocalizedDescriptionKey, text}});
}

struct World {
    Events events;
    Answer answer = Answer::Completed;
    // Whether every network starts with an open session and a link, whose identifier is then
    // "linked".
    bool linked = false;
    void record(std::string event) { events.push_back(std::move(event)); }
};

// A member's profile.
class FakeProfile final : public AccountPorts::Profile {
  public:
    std::optional<std::string> displayName() override { return std::nullopt; }
    std::optional<std::string> recoveryInfo() override { return std::nullopt; }
    std::optional<std::string> tokenServerToken() override { return std::nullopt; }
    std::optional<std::string> emergencyToken() override { return std::nullopt; }
    std::optional<std::string> publicID() override { return std::nullopt; }
    std::optional<std::int64_t> publicIDVisibility() override { return std::nullopt; }
    bool pushNotificationsEnabled() override { return false; }
    std::optional<std::int64_t> pushSetting(AccountPorts::PushSource) override {
        return std::nullopt;
    }
    bool hasVerifiedEmailAddress() override { return false; }
    AccountPorts::Picture cachedIcon() override { return nullptr; }
    // Drops its callback, as loadProfile does with both of its own, so a flow that waits for
    // either load goes no further.
    void loadIcon(std::function<void(AccountPorts::Picture)>) override {}
    void loadProfile(AccountPorts::Done, AccountPorts::Failure) override {}
};

// The networks answer as `World::answer` says: the sign-in goes through unless it was
// cancelled or failed, and the service's link or unlink comes after it.
inline std::shared_ptr<sharedfakes::NetworkSessionsFake> networksOf(World& world) {
    using sharedfakes::NetworkAnswer;
    auto networks = std::make_shared<sharedfakes::NetworkSessionsFake>(
        [&world](std::string event) { world.record(std::move(event)); });
    for (Network network : {Network::Facebook, Network::Twitter, Network::Mixi}) {
        networks->openSessions[network] = world.linked;
        if (world.linked)
            networks->links[network].identifier = "linked";
    }
    // One answer sets four steps. Refused opens the session but fails authorizing, linking and
    // unlinking; Taken opens it, fails authorizing, answers Taken to linking and lets unlinking
    // through.
    const Answer answer = world.answer;
    networks->opening = answer == Answer::Cancelled ? NetworkAnswer::Cancelled
                        : answer == Answer::Failed  ? NetworkAnswer::Failed
                                                    : NetworkAnswer::Done;
    networks->authorizing =
        answer == Answer::Completed ? NetworkAnswer::Done : NetworkAnswer::Failed;
    // Cancelled and Failed leave linking at Done, since for those two it is the opening that
    // answers otherwise.
    networks->linking = answer == Answer::Taken     ? NetworkAnswer::Taken
                        : answer == Answer::Refused ? NetworkAnswer::Failed
                                                    : NetworkAnswer::Done;
    networks->unlinking = answer == Answer::Refused ? NetworkAnswer::Failed : NetworkAnswer::Done;
    return networks;
}

// The settings screens' gradient is the overlay's plain "progress".
class FakeOverlay final : public WindowOverlay {
  public:
    explicit FakeOverlay(World& world) : world_(world) {}
    void showProgress(Mask mask) override {
        // Only the black mask is told apart; every other mask gives the same event, so a test
        // cannot distinguish between them.
        world_.record(mask == Mask::Black ? "progress black" : "progress");
    }
    void dismiss() override { world_.record("dismiss"); }
    void showError(const std::string& message) override { world_.record("error " + message); }
    // Goes through the overload for text, so an error and its bare message leave the same event.
    void showError(const foundation::Error& error) override {
        showError(error.localizedDescription());
    }
    void showSuccess(const std::string& message) override { world_.record("success " + message); }

  private:
    World& world_;
};

inline AccountPorts portsOf(World& world) {
    AccountPorts ports;
    // The log gets the address of the World's own list, so its entries fall in between those of
    // the networks and the overlay in the order they happen.
    ports.log = std::make_shared<sharedfakes::UsageLogFake>(&world.events);
    ports.member = std::make_shared<sharedfakes::MemberFake>(1);
    ports.profile = std::make_shared<FakeProfile>();
    ports.networks = networksOf(world);
    ports.overlay = std::make_shared<FakeOverlay>(world);
    return ports;
}

}  // namespace accountfakes
