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
#include "support/SharedPortFakes.h"

// Fakes of the account feature's ports for the flows' tables: each records what it was asked
// in one list of events and answers at once, as the world says.
namespace accountfakes {

using Network = AccountPorts::Network;
using Events = std::vector<std::string>;

// How the outside answers: the network's sign-in, and the service's link or unlink after it.
enum class Answer { Completed, Cancelled, Failed, Refused, Taken };

inline const char* nameOf(Network network) {
    switch (network) {
        case Network::Facebook:
            return "facebook";
        case Network::Twitter:
            return "twitter";
        case Network::Mixi:
            return "mixi";
    }
    return "";
}

inline foundation::Error errorSaying(const char* text) {
    return foundation::Error("test", 1, Json{{foundation::kLocalizedDescriptionKey, text}});
}

struct World {
    Events events;
    Answer answer = Answer::Completed;
    bool linked = false;
    void record(std::string event) { events.push_back(std::move(event)); }
};

// A member's profile, linked to the networks as the world says.
class FakeProfile final : public AccountPorts::Profile {
  public:
    explicit FakeProfile(World& world) : world_(world) {}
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
    bool hasLinked(Network) override { return world_.linked; }
    std::optional<std::string> linkedName(Network) override { return std::nullopt; }
    AccountPorts::Picture cachedIcon() override { return nullptr; }
    void loadIcon(std::function<void(AccountPorts::Picture)>) override {}
    void loadProfile(AccountPorts::Done, AccountPorts::Failure) override {}

  private:
    World& world_;
};

// Answers at once, as `World::answer` says.
class FakeSessions final : public AccountPorts::Sessions {
  public:
    explicit FakeSessions(World& world) : world_(world) {}
    bool isOpen(Network) override { return world_.linked; }
    std::optional<std::string> name(Network) override { return std::nullopt; }
    void open(Network network, AccountPorts::Done completion, AccountPorts::Done cancellation,
              AccountPorts::Failure failure) override {
        world_.record(std::string("open ") + nameOf(network));
        signIn(completion, cancellation, failure);
    }
    void openIfNeeded(Network network, AccountPorts::Done completion,
                      AccountPorts::Done cancellation, AccountPorts::Failure failure) override {
        open(network, completion, cancellation, failure);
    }
    void close(Network network) override { world_.record(std::string("close ") + nameOf(network)); }
    void authorizeMixi(const std::shared_ptr<ui::ViewController>&, AccountPorts::Done success,
                       AccountPorts::Done failure) override {
        world_.record("authorize mixi");
        world_.answer == Answer::Completed ? success() : failure();
    }
    void link(Network network, AccountPorts::Done completion, AccountPorts::Failure idExists,
              AccountPorts::Failure failure) override {
        world_.record(std::string("link ") + nameOf(network));
        if (world_.answer == Answer::Taken)
            idExists(errorSaying("taken"));
        else if (world_.answer == Answer::Refused)
            failure(errorSaying("refused"));
        else
            completion();
    }
    void unlink(Network network, AccountPorts::Done completion,
                AccountPorts::Failure failure) override {
        world_.record(std::string("unlink ") + nameOf(network));
        world_.answer == Answer::Refused ? failure(errorSaying("refused")) : completion();
    }

  private:
    // The sign-in itself goes through unless it was cancelled or failed; the service's
    // answers come after it.
    void signIn(const AccountPorts::Done& completion, const AccountPorts::Done& cancellation,
                const AccountPorts::Failure& failure) {
        if (world_.answer == Answer::Cancelled)
            cancellation();
        else if (world_.answer == Answer::Failed)
            failure(errorSaying("no session"));
        else
            completion();
    }

    World& world_;
};

// The settings screens' gradient is the overlay's plain "progress".
class FakeOverlay final : public WindowOverlay {
  public:
    explicit FakeOverlay(World& world) : world_(world) {}
    void showProgress(Mask mask) override {
        world_.record(mask == Mask::Black ? "progress black" : "progress");
    }
    void dismiss() override { world_.record("dismiss"); }
    void showError(const std::string& message) override { world_.record("error " + message); }
    void showError(const foundation::Error& error) override {
        showError(error.localizedDescription());
    }
    void showSuccess(const std::string& message) override { world_.record("success " + message); }

  private:
    World& world_;
};

inline AccountPorts portsOf(World& world) {
    AccountPorts ports;
    ports.log = std::make_shared<sharedfakes::UsageLogFake>(&world.events);
    ports.member = std::make_shared<sharedfakes::MemberFake>(1);
    ports.profile = std::make_shared<FakeProfile>(world);
    ports.sessions = std::make_shared<FakeSessions>(world);
    ports.overlay = std::make_shared<FakeOverlay>(world);
    return ports;
}

}  // namespace accountfakes
