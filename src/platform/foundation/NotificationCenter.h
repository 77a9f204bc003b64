#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"

namespace foundation {

// Defined in Notification.h, which whoever reads a notification includes.
struct Notification;

// Application notification names.
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification =
    "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
// Keyboard notification names and user-info keys. Frames are {"x","y","width","height"}.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey =
    "UIKeyboardAnimationCurveUserInfoKey";

// Delivers notifications synchronously, on the posting thread, to the registrations that
// match the name (an empty name matches all) and the object (nullptr matches any).
class NotificationCenter {
  public:
    using Block = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    // Owns one registration and removes it when destroyed, reset or assigned over, so an
    // observer held as a member can never be called after its owner has gone. A
    // registration removed while a post is being delivered is not called by that post.
    // The centre must outlive it (the default centre lives for the whole program), and it
    // is destroyed on the thread that posts the notification it observes.
    class Observation {
      public:
        Observation() = default;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        ~Observation();

        // Removes the registration now; afterwards the observation is empty.
        void reset();
        bool active() const { return center_ != nullptr; }
        explicit operator bool() const { return active(); }

      private:
        friend class NotificationCenter;
        Observation(NotificationCenter* center, Token token) : center_(center), token_(token) {}

        NotificationCenter* center_ = nullptr;
        Token token_ = 0;
    };

    static NotificationCenter& defaultCenter();

    // Registers `block` for `name` (empty: every name) from `object` (nullptr: any sender)
    // for as long as the returned observation lives.
    [[nodiscard]] Observation observe(std::string name, const void* object, Block block);

    Token addObserver(const void* observer, std::string name, const void* object, Block block);
    // Removes every registration of `observer`.
    void removeObserver(const void* observer);
    // Removes the registrations of `observer` for `name` (and `object` when given).
    void removeObserver(const void* observer, const std::string& name,
                        const void* object = nullptr);
    void removeToken(Token token);

    void post(const Notification& notification);
    // Posts with an empty object as the user info.
    void post(std::string name, const void* object = nullptr);
    void post(std::string name, const void* object, const Json& userInfo);

    std::size_t registrationCount() const;
    // Drops every registration (between tests).
    void reset();

  private:
    struct Registration {
        Token token;
        const void* observer;
        std::string name;
        const void* object;
        Block block;
        bool removed = false;
    };
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
    Token nextToken_ = 1;
};

}  // namespace foundation
