/*
 * Keeps the values of one news entry, nearly all optional so that a missing value stays distinct
 * from zero. An entry is filled either from a JSON dictionary through loadDictionary or from an
 * archive through initWithCoder, and encodeWithCoder is the way back to the archive. The people,
 * posts and the incentive are shared pointers to one common type, so a follow state changed on a
 * user through one holder shows for everyone who holds the same object.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/service/ModelObject.h"

// Forward declarations are enough for shared_ptr members; code that reaches into these objects
// includes their headers itself.
class CelebrityIncentive;
class NotificationUser;

// One entry of a news list: what a user did (action codes 0-14), with the users, posts
// and incentive it names.
class Notification : public ModelObject {
  public:
    using Posts = std::vector<std::shared_ptr<NotificationUser>>;

    // nullptr for anything but a dictionary.
    static std::shared_ptr<Notification> initWithDictionary(const Json& dictionary);

    // Has to stay in step with initWithCoder: a field added to one side only is lost on the round
    // trip.
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    std::optional<std::int64_t> notificationIdentifier() const { return notificationIdentifier_; }
    std::optional<std::int64_t> action() const { return action_; }
    void setAction(std::optional<std::int64_t> v) { action_ = v; }
    // Seconds since 1970.
    std::optional<double> created() const { return created_; }
    std::optional<std::int64_t> otherUsersCount() const { return otherUsersCount_; }
    void setOtherUsersCount(std::optional<std::int64_t> v) { otherUsersCount_ = v; }
    std::optional<std::int64_t> postsCount() const { return postsCount_; }
    void setPostsCount(std::optional<std::int64_t> v) { postsCount_ = v; }
    const std::shared_ptr<NotificationUser>& user() const { return user_; }
    void setUser(std::shared_ptr<NotificationUser> v) { user_ = std::move(v); }
    const std::shared_ptr<NotificationUser>& targetUser() const { return targetUser_; }
    void setTargetUser(std::shared_ptr<NotificationUser> v) { targetUser_ = std::move(v); }
    // Absent when the answer had none (or null); an empty list when it sent [].
    const std::optional<Posts>& targetPosts() const { return targetPosts_; }
    void setTargetPosts(std::optional<Posts> v) { targetPosts_ = std::move(v); }
    // The first target post, if any.
    std::shared_ptr<NotificationUser> firstTargetPost() const;
    // Gives 0 both for an absent list and for an empty one; use targetPosts() where the difference
    // matters.
    std::size_t targetPostsCount() const { return targetPosts_ ? targetPosts_->size() : 0; }
    const std::shared_ptr<NotificationUser>& incentive() const { return incentive_; }
    const std::shared_ptr<CelebrityIncentive>& celebrityIncentive() const {
        return celebrityIncentive_;
    }
    bool read() const { return read_; }
    void setRead(bool v) { read_ = v; }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::int64_t> notificationIdentifier_;
    // Absent is not the same as 0, which is a real code; NotificationFlow reads an absent action
    // as -1 so that it matches no follow row.
    std::optional<std::int64_t> action_;
    std::optional<double> created_;
    std::optional<std::int64_t> otherUsersCount_;
    std::optional<std::int64_t> postsCount_;
    std::shared_ptr<NotificationUser> user_;
    std::shared_ptr<NotificationUser> targetUser_;
    std::optional<Posts> targetPosts_;
    std::shared_ptr<NotificationUser> incentive_;
    std::shared_ptr<CelebrityIncentive> celebrityIncentive_;
    bool read_ = false;
};
