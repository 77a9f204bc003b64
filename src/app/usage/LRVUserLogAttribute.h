#pragma once

#include <cstdint>
#include <optional>
#include <string>

class LRVUserLogAttributeDefaults;

// A snapshot of the installation's usage counters and download-tracking facts, read from
// and written back to the user defaults as a whole. Counters are never negative: a value
// below 1 is kept as 0. Main thread only.
class LRVUserLogAttribute {
  public:
    // The one defaults record, created on first use (isFirstLaunch registered YES).
    static LRVUserLogAttributeDefaults& userDefaults();
    // A new snapshot of all twelve values.
    static LRVUserLogAttribute createInstance();
    // Writes all twelve values and synchronizes.
    void save() const;

    // Read, add one, write back everything read.
    static void countUpStartCount();
    static void countUpSave();
    static void countUpLike();
    static void countUpComment();
    static void countUpShare();
    // Sets followerLogType to 3.
    static void followerActionLogComplete();

    bool isFirstLaunch() const { return isFirstLaunch_; }
    void setIsFirstLaunch(bool v) { isFirstLaunch_ = v; }
    const std::optional<std::string>& downloadFromCelebrityId() const {
        return downloadFromCelebrityId_;
    }
    void setDownloadFromCelebrityId(std::optional<std::string> v) {
        downloadFromCelebrityId_ = std::move(v);
    }
    const std::optional<std::string>& downloadFromURL() const { return downloadFromURL_; }
    void setDownloadFromURL(std::optional<std::string> v) { downloadFromURL_ = std::move(v); }
    std::int32_t startCount() const { return startCount_; }
    void setStartCount(std::int32_t v) { startCount_ = counter(v); }
    std::int32_t saveCount() const { return saveCount_; }
    void setSaveCount(std::int32_t v) { saveCount_ = counter(v); }
    std::int32_t shareCount() const { return shareCount_; }
    void setShareCount(std::int32_t v) { shareCount_ = counter(v); }
    std::int32_t likeCount() const { return likeCount_; }
    void setLikeCount(std::int32_t v) { likeCount_ = counter(v); }
    std::int32_t commentCount() const { return commentCount_; }
    void setCommentCount(std::int32_t v) { commentCount_ = counter(v); }
    std::int32_t followCount() const { return followCount_; }
    void setFollowCount(std::int32_t v) { followCount_ = counter(v); }
    std::int32_t followerCount() const { return followerCount_; }
    void setFollowerCount(std::int32_t v) { followerCount_ = counter(v); }
    const std::optional<double>& lastStartDate() const { return lastStartDate_; }
    void setLastStartDate(std::optional<double> v) { lastStartDate_ = v; }
    std::int32_t followerLogType() const { return followerLogType_; }
    void setFollowerLogType(std::int32_t v) { followerLogType_ = v; }

  private:
    static std::int32_t counter(std::int32_t v) { return v < 1 ? 0 : v; }
    static void countUp(std::int32_t (LRVUserLogAttribute::*get)() const,
                        void (LRVUserLogAttribute::*set)(std::int32_t));

    bool isFirstLaunch_ = true;
    std::optional<std::string> downloadFromCelebrityId_;
    std::optional<std::string> downloadFromURL_;
    std::int32_t startCount_ = 0;
    std::int32_t saveCount_ = 0;
    std::int32_t shareCount_ = 0;
    std::int32_t likeCount_ = 0;
    std::int32_t commentCount_ = 0;
    std::int32_t followCount_ = 0;
    std::int32_t followerCount_ = 0;
    std::optional<double> lastStartDate_;
    std::int32_t followerLogType_ = 0;
};
