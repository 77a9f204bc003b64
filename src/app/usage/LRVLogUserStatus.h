#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/usage/LRVLogCelebrityDelegate.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/KeyedArchive.h"

namespace foundation {
struct Notification;
}
class LRVLogCelebrity;
class LRVLogTimer;

// How the user engages with the shop's sellers and how long the application stays in
// the foreground, kept in one archive ("log_user_status.dat" in the caches folder) and
// saved after every change. Screens post the notifications below; the stamps read the
// status attributes. Main thread only.
inline constexpr const char* LRVLogUserStatusViewWillAppearNotification =
    "LRVLogUserStatusViewWillAppearNotification";
inline constexpr const char* LRVLogUserStatusViewDidDisappearNotification =
    "LRVLogUserStatusViewDidDisappearNotification";
inline constexpr const char* LRVLogUserStatusViewDidVisitNotification =
    "LRVLogUserStatusViewDidVisitNotification";
inline constexpr const char* LRVLogUserStatusViewDidLikeNotification =
    "LRVLogUserStatusViewDidLikeNotification";
inline constexpr const char* LRVLogUserStatusViewDidCommentNotification =
    "LRVLogUserStatusViewDidCommentNotification";

class LRVLogUserStatus : public foundation::Coding,
                         public LRVLogCelebrityDelegate,
                         public std::enable_shared_from_this<LRVLogUserStatus> {
  public:
    using Path = std::filesystem::path;
    using Celebrities = std::vector<std::shared_ptr<LRVLogCelebrity>>;

    // The shared record: read from its archive once (a damaged archive is deleted and the
    // record starts empty), the application timer tracking, the notifications observed.
    static LRVLogUserStatus& sharedObject();
    static std::optional<Path> filePath();
    // Archives the shared record; whether it was written.
    static bool save();

    LRVLogUserStatus() = default;
    ~LRVLogUserStatus() override;
    LRVLogUserStatus(const LRVLogUserStatus&) = delete;
    LRVLogUserStatus& operator=(const LRVLogUserStatus&) = delete;

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // The record of a seller, created when missing; nullptr for a user who is no seller.
    std::shared_ptr<LRVLogCelebrity> logCelebrityWithUserIdentifier(
        std::optional<std::int64_t> userIdentifier);
    void setGridSourceCelebrityIdentifier(std::optional<std::int64_t> userIdentifier);

    // The download-tracking celebrity id as a number (0 when none) and URL.
    std::int64_t userSourceCelebrityIdentifier() const;
    std::optional<std::string> userSourceURL() const;
    // 2 with a first fan seller, else 1 with a first interested one, else 0.
    std::uint32_t statusFanType();
    std::shared_ptr<LRVLogCelebrity> firstFanCelebrity();
    std::shared_ptr<LRVLogCelebrity> firstInterestLayerCelebrity();
    static std::string timerIdentifierWithUserIdentifier(std::int64_t userIdentifier,
                                                         const std::string& className);

    // The status attributes of a usage stamp: "user_source", "user_source_url",
    // "grid_source", "fan_type", "fan_user" and, with a timer, its "stayed_time".
    Json logAttributes(const LRVLogTimer* stayedTimer = nullptr);

    void didChangeFanType(LRVLogCelebrity& celebrity) override;

    const std::shared_ptr<LRVLogTimer>& appLogTimer() const { return appLogTimer_; }
    const Celebrities& celebrities() const { return celebrities_; }
    std::optional<std::int64_t> gridSourceCelebrityIdentifier() const {
        return gridSourceCelebrityIdentifier_;
    }
    const std::vector<std::int64_t>& becameInterestLayerCelebrities() const {
        return becameInterestLayerCelebrities_;
    }
    const std::vector<std::int64_t>& becameFanCelebrities() const { return becameFanCelebrities_; }

  private:
    void start();
    void observeNotifications();
    void sellerEvent(const foundation::Notification& notification,
                     void (*apply)(LRVLogCelebrity&, const foundation::Notification&));

    std::shared_ptr<LRVLogTimer> appLogTimer_;
    Celebrities celebrities_;
    std::optional<std::int64_t> gridSourceCelebrityIdentifier_;
    // Ordered sets: an id keeps its first position.
    std::vector<std::int64_t> becameInterestLayerCelebrities_;
    std::vector<std::int64_t> becameFanCelebrities_;
    bool started_ = false;
};
