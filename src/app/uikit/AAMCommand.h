#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

class AAMCommandDelegate;
namespace foundation {
struct Error;
}

// A one-shot animation step: executed once, it ends completed, cancelled or with an
// error, tells its (weakly held) delegate, then posts one of the notifications below with
// itself as the object. While it runs the shared AAMCommandManager keeps it alive, so its
// creator may call execute() and let go of it. Commands live in shared pointers (their
// factories make them so) and run on the main thread.
class AAMCommand : public std::enable_shared_from_this<AAMCommand> {
  public:
    enum Status : long {
        Ready = 0,
        Executing = 1,
        Cancelled = 2,
        StoppedWithError = 3,
        Completed = 4
    };

    static constexpr const char* kDidCompleteNotification = "AAMCommandDidCompleteNotification";
    static constexpr const char* kDidCancelNotification = "AAMCommandDidCancelNotification";
    // User info: "error" as {"domain", "code", "userInfo"} (see errorFromUserInfo).
    static constexpr const char* kDidStopWithErrorNotification =
        "AAMCommandDidStopWithErrorNotification";

    AAMCommand() = default;
    virtual ~AAMCommand();
    AAMCommand(const AAMCommand&) = delete;
    AAMCommand& operator=(const AAMCommand&) = delete;

    // Runs the command when it is ready; in any other status it does nothing.
    void execute();
    // Cancels a command that is executing; otherwise nothing.
    void cancel();

    long status() const { return status_; }
    std::shared_ptr<AAMCommandDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AAMCommandDelegate>& delegate) { delegate_ = delegate; }

    // The error a stop-with-error notification carries.
    static foundation::Error errorFromUserInfo(const nlohmann::json& userInfo);

  protected:
    void _setupCommand();
    // Starts the work; it ends later through one of the dispatch operations.
    virtual void _executeCommand() {}
    // Runs after every end; overrides call the base first.
    virtual void _teardownCommand();
    void _dispatchComplete();
    void _dispatchCancel();
    void _dispatchError(const foundation::Error& error);

  private:
    long status_ = Ready;
    std::weak_ptr<AAMCommandDelegate> delegate_;
};
