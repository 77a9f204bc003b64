#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/LRVSNSUserIdentityProtocol.h"
#include "app/service/ModelObject.h"

// A user, a post or a granted incentive named by a news item: which fields are set
// depends on the role (a post's `identifier` and `targetFile`, an incentive's
// `identifier` as its action code, `incentiveType` and `displayName`).
class NotificationUser : public ModelObject, public LRVSNSUserIdentityProtocol {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<NotificationUser> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    std::optional<std::int64_t> identifier() const override { return identifier_; }
    void setIdentifier(std::optional<std::int64_t> v) { identifier_ = v; }
    // A news item's user carries no account segment.
    int accountSegmentTypeForUserLog() const override { return -1; }

    const std::optional<std::string>& displayName() const { return displayName_; }
    void setDisplayName(std::optional<std::string> v) { displayName_ = std::move(v); }
    const std::optional<std::string>& lirvaneId() const { return lirvaneId_; }
    const std::optional<std::string>& fbName() const { return fbName_; }
    const std::optional<std::string>& twName() const { return twName_; }
    const std::optional<std::string>& targetFile() const { return targetFile_; }
    void setTargetFile(std::optional<std::string> v) { targetFile_ = std::move(v); }
    // Non-zero when the member follows this user.
    std::optional<std::int64_t> follow() const { return follow_; }
    void setFollow(std::optional<std::int64_t> v) { follow_ = v; }
    bool isFollowed() const { return follow_.value_or(0) != 0; }
    std::optional<std::int64_t> incentiveType() const { return incentiveType_; }
    const std::optional<std::string>& fbId() const { return fbId_; }
    const std::optional<std::string>& twId() const { return twId_; }
    const std::optional<std::string>& phone() const { return phone_; }
    std::optional<std::int64_t> commentIdentifier() const { return commentIdentifier_; }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::int64_t> identifier_;
    std::optional<std::string> displayName_;
    std::optional<std::string> lirvaneId_;
    std::optional<std::string> fbName_;
    std::optional<std::string> twName_;
    std::optional<std::string> targetFile_;
    std::optional<std::int64_t> follow_;
    std::optional<std::int64_t> incentiveType_;
    std::optional<std::string> fbId_;
    std::optional<std::string> twId_;
    std::optional<std::string> phone_;
    std::optional<std::int64_t> commentIdentifier_;
};
