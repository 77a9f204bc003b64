#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace foundation {
struct Error;
}
class SignedInMember;
class UsageLogPort;
class WindowOverlay;

// What the profile menu's block item does: a member unblocks the shown user at once and
// blocks after saying yes; a device-only user signs up first and, once a member, goes on and
// the profile is loaded again. The answer's state goes to the screen, with the stamps of the
// tap and of the block.
//
// Main thread only. The screen owns the flow; the flow holds the screen weakly.
class ProfileBlockFlow : public std::enable_shared_from_this<ProfileBlockFlow> {
  public:
    using Blocked = std::function<void(bool blocked, std::int64_t identifier)>;
    using Failed = std::function<void(const foundation::Error& error)>;

    // The service's block list; exactly one handler runs, on the main thread.
    class Blocks {
      public:
        virtual ~Blocks() = default;
        virtual void add(std::int64_t identifier, Blocked done, Failed failed) = 0;
        virtual void remove(std::int64_t identifier, Blocked done, Failed failed) = 0;
    };

    class Screen {
      public:
        virtual ~Screen() = default;
        // The question before a block; `yes` runs only when the member agrees.
        virtual void confirmBlock(std::function<void()> yes) = 0;
        // The sign-up screen; `done` runs when it closes, whether or not the user signed up.
        virtual void askRegistration(std::function<void()> done) = 0;
        // The service's answer: the shown user's block (a block ends the member's follow).
        virtual void showBlocked(bool blocked, bool endsFollow) = 0;
        // The whole profile again (its counts and posts after a block made on signing up).
        virtual void reloadUserProfileAndDataSource() = 0;
    };

    struct Ports {
        std::shared_ptr<SignedInMember> member;
        std::shared_ptr<Blocks> blocks;
        std::shared_ptr<WindowOverlay> overlay;
        std::shared_ptr<UsageLogPort> log;
    };

    ProfileBlockFlow(Ports ports, std::weak_ptr<Screen> screen);

    // The menu's block item about the shown user (`identifier`, blocked or not).
    void blockItemChosen(std::int64_t identifier, bool blocked);

  private:
    // The block or unblock itself; `reload` after a sign-up.
    void toggle(std::int64_t identifier, bool blocked, bool reload);
    void send(std::int64_t identifier, bool add, bool reload);

    Ports ports_;
    std::weak_ptr<Screen> screen_;
};
