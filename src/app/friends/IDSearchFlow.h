#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/service/MemberRelationsObserver.h"
#include "platform/foundation/JsonFwd.h"

class MemberRelations;
class SignedInMember;
class UsageLogPort;
class User;
struct FriendsPorts;
namespace foundation {
struct Error;
}

// What the search by name or public ID does: what is looked up and which people it found,
// what the stamps say, following a found person (a guest signs up first) and showing every
// follow the service answered, wherever it was made. The screen shows the rows and carries
// out what this decides, through `Screen`.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly, and an answer
// that arrives after the flow has gone changes nothing.
class IDSearchFlow : public std::enable_shared_from_this<IDSearchFlow>,
                     public MemberRelationsObserver {
  public:
    using People = std::vector<std::shared_ptr<User>>;
    using Failure = std::function<void(const foundation::Error& error)>;

    // The service's search of members by display name or public ID.
    class Finder {
      public:
        virtual ~Finder() = default;
        // Exactly one handler runs, on the main thread.
        virtual void find(const std::string& text, std::function<void(const Json& answer)> done,
                          Failure failed) = 0;
    };

    // What the screen carries out.
    class Screen {
      public:
        virtual ~Screen() = default;
        virtual void reloadRows() = 0;
        virtual void showProgress() = 0;
        virtual void dismissProgress() = 0;
        // The overlay's message that nobody was found.
        virtual void showNobodyFound() = 0;
        virtual void showError(const foundation::Error& error) = 0;
        // The search bar's text now.
        virtual std::string searchedText() = 0;
        // The sign-up flow; `then` once it has closed.
        virtual void askRegistration(std::function<void()> then) = 0;
        virtual void openProfile(const std::shared_ptr<User>& user) = 0;
    };

    explicit IDSearchFlow(const FriendsPorts& ports);
    ~IDSearchFlow() override;

    // Once, when the screen's view has loaded: observes the follows.
    void start(std::weak_ptr<Screen> screen);

    const People& people() const { return people_; }
    // The person of a row; nullptr beyond the rows.
    std::shared_ptr<User> personAt(long row) const;

    // An emptied search text empties the rows.
    void textChanged(const std::string& text);
    void search(const std::string& text);
    void followTapped(long row);
    void profileTapped(long row);

    // The rows of the person show the relation.
    void memberRelationDidChange(const MemberRelation& relation) override;

  private:
    void found(const Json& answer);
    void follow(const std::shared_ptr<User>& user);
    std::shared_ptr<Screen> screen() const { return screen_.lock(); }

    std::shared_ptr<Finder> finder_;
    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<MemberRelations> relations_;
    std::shared_ptr<UsageLogPort> log_;
    std::weak_ptr<Screen> screen_;
    People people_;
};
