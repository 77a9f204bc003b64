/*
 * Stands in for the outside networks in tests, with no traffic: the test sets public fields, and
 * calls are answered from them. An acting call first writes its event, then, if it takes
 * callbacks, picks one by the matching field and runs it before returning, unless the answer is
 * held. Most of these choices go through one private helper; authorizing, sharing and a link
 * already taken choose their callback themselves. No action changes the session or link maps, so a
 * test that expects a sign-in or a link to show afterwards must set the map itself.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/social/NetworkSessions.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace sharedfakes {

// How a fake network answers: at once (done, cancelled, failed or, for a link, taken by
// another member), or held until the test runs `NetworkSessionsFake::held`.
enum class NetworkAnswer { Done, Cancelled, Failed, Taken, Held };

// The outside networks as a test sets them. Each call that acts is written, in words, through
// `record` ("open facebook", "link twitter", "authorize mixi", "reload account", "facebook
// '<caption>' <page>" for a share…), the networks named by `names`; queries are not written.
class NetworkSessionsFake final : public NetworkSessions {
  public:
    using Record = std::function<void(std::string event)>;
    using Names = std::function<std::string(OutsideNetwork network)>;

    static std::string lowercaseName(OutsideNetwork network) {
        switch (network) {
            case OutsideNetwork::Facebook:
                return "facebook";
            case OutsideNetwork::Twitter:
                return "twitter";
            case OutsideNetwork::Mixi:
                return "mixi";
        }
        // Reached only by a value outside the enumerators, since the switch has no default.
        return "";
    }

    // A null `record` turns recording off, but `names` must be callable: the event's text is built
    // before `record` is checked.
    explicit NetworkSessionsFake(Record record = nullptr, Names names = lowercaseName)
        : record_(std::move(record)), names_(std::move(names)) {}

    // The device's sessions and the member's links; a link is held when it has an identifier.
    std::map<OutsideNetwork, bool> openSessions;
    std::map<OutsideNetwork, Account> sessions;
    std::map<OutsideNetwork, Account> links;
    // How each kind of call is answered.
    NetworkAnswer opening = NetworkAnswer::Done;
    // Only Done and Held differ here; Cancelled, Failed and Taken all run the failure callback.
    NetworkAnswer authorizing = NetworkAnswer::Done;
    // The one field for which Taken has an outcome of its own; for the fields answered by `answer`
    // alone it counts as Done.
    NetworkAnswer linking = NetworkAnswer::Done;
    NetworkAnswer unlinking = NetworkAnswer::Done;
    NetworkAnswer reloading = NetworkAnswer::Done;
    NetworkAnswer inviting = NetworkAnswer::Done;
    // A network with no entry here posts successfully.
    std::map<OutsideNetwork, Outcome> shares;
    // What a failed sign-in says; every other failure says "refused".
    std::string signInFailure = "no session";
    // The answer of the last call that was held.
    std::function<void()> held;

    // Indexing adds a false entry for a network the test never set, so a query can grow the map.
    bool isOpen(OutsideNetwork network) override { return openSessions[network]; }
    Account session(OutsideNetwork network) override { return sessions[network]; }
    void open(OutsideNetwork network, Done opened, Done cancelled, Failure failed) override {
        record("open " + names_(network));
        answer(opening, opened, cancelled, failed, signInFailure);
    }
    // Neither the access asked for nor `openSessions` is looked at: this signs in every time and
    // is recorded as a plain "open".
    void openIfNeeded(OutsideNetwork network, Access, Done opened, Done cancelled,
                      Failure failed) override {
        open(network, std::move(opened), std::move(cancelled), std::move(failed));
    }
    void openTwitterFor(const std::optional<std::string>& screenName, Done opened, Done cancelled,
                        Failure failed) override {
        // Without a screen name the event still ends in "for " with its trailing space, which an
        // exact comparison must include.
        record("open " + names_(OutsideNetwork::Twitter) + " for " + screenName.value_or(""));
        answer(opening, opened, cancelled, failed, signInFailure);
    }
    void close(OutsideNetwork network) override { record("close " + names_(network)); }
    // Does not use `answer`, because the failure callback here takes no error and there is none
    // for cancelling.
    void authorizeMixi(const std::shared_ptr<ui::ViewController>&, Done success,
                       Done failure) override {
        record("authorize " + names_(OutsideNetwork::Mixi));
        if (authorizing == NetworkAnswer::Held)
            held = success;
        else if (authorizing == NetworkAnswer::Done)
            success();
        else
            failure();
    }

    bool hasLinked(OutsideNetwork network) override {
        // An entry alone is no link, so the blank one that indexing may add does not count.
        return links[network].identifier.has_value();
    }
    Account linked(OutsideNetwork network) override { return links[network]; }
    void link(OutsideNetwork network, Done done, Failure taken, Failure failed) override {
        record("link " + names_(network));
        // Handled before `answer`, which would treat Taken as success.
        if (linking == NetworkAnswer::Taken)
            taken(errorSaying("taken"));
        else
            answer(linking, done, done, failed, "refused");
    }
    void unlink(OutsideNetwork network, Done done, Failure failed) override {
        record("unlink " + names_(network));
        // There is no cancel callback, so `done` fills that place too and a Cancelled answer ends
        // as success; `link` and `reloadLinks` do the same.
        answer(unlinking, done, done, failed, "refused");
    }
    void reloadLinks(Done done, Failure failed) override {
        record("reload account");
        answer(reloading, done, done, failed, "refused");
    }

    void invite(OutsideNetwork network, const std::string& target, Done done, Done cancelled,
                Failure failed) override {
        record("invite " + target + " on " + names_(network));
        answer(inviting, done, cancelled, failed, "refused");
    }
    // The image is ignored, and the answer comes at once: a share cannot be held.
    void share(OutsideNetwork network, const graphics::Image&, const std::string& caption,
               const std::string& sharePageURL, Shared done) override {
        const std::string name = names_(network);
        record(name + " '" + caption + "' " + sharePageURL);
        // Looked up with find, as indexing would insert a zero-valued outcome instead of falling
        // back to Posted.
        const auto found = shares.find(network);
        const Outcome outcome = found == shares.end() ? Outcome::Posted : found->second;
        // Only a failure carries an error, such as "facebook down"; other outcomes pass none.
        if (outcome == Outcome::Failed)
            done(outcome, errorSaying(name + " down"));
        else
            done(outcome, std::nullopt);
    }

    static foundation::Error errorSaying(const std::string& text) {
        return foundation::Error("test", 1, Json{{foundation::kLocalizedDescriptionKey, text}});
    }

  private:
    void record(std::string event) {
        if (record_)
            record_(std::move(event));
    }
    // Holding keeps a copy of `done` alone, so a held call can later only succeed. A second held
    // call replaces the first, and running `held` does not clear it.
    void answer(NetworkAnswer how, const Done& done, const Done& cancelled, const Failure& failed,
                const std::string& failure) {
        switch (how) {
            case NetworkAnswer::Held:
                held = done;
                break;
            case NetworkAnswer::Cancelled:
                cancelled();
                break;
            case NetworkAnswer::Failed:
                failed(errorSaying(failure));
                break;
            case NetworkAnswer::Done:
            case NetworkAnswer::Taken:
                done();
                break;
        }
    }

    Record record_;
    Names names_;
};

}  // namespace sharedfakes
