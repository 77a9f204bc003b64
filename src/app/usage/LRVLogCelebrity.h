#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/foundation/KeyedArchive.h"

class LRVLogCelebrityDelegate;
class LRVLogTimer;

// How much the user engages with one seller: profile visits, distinct liked posts,
// comments and time on the seller's screens, and the fan level they give (0 none,
// 1 interest, 2 fan), which never goes down.
class LRVLogCelebrity : public foundation::Coding {
  public:
    LRVLogCelebrity() = default;
    // Level 0, nothing counted, a new seller timer.
    explicit LRVLogCelebrity(std::int64_t celebrityIdentifier);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    void addVisit();
    void addComment();
    // The same post counts once.
    void addLikeWithPostIdentifier(std::int64_t postIdentifier);

    // The level, raised first when the counts have reached a higher one.
    std::uint32_t fanType();
    std::size_t likeCount() const { return likePosts_.size(); }

    std::int64_t celebrityIdentifier() const { return celebrityIdentifier_; }
    const std::shared_ptr<LRVLogTimer>& logTimer() const { return logTimer_; }
    const std::set<std::int64_t>& likePosts() const { return likePosts_; }
    std::int32_t commentCount() const { return commentCount_; }
    std::int32_t visitCount() const { return visitCount_; }

    std::shared_ptr<LRVLogCelebrityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LRVLogCelebrityDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

  private:
    std::uint32_t computedFanType() const;
    void updateFanType();

    std::int64_t celebrityIdentifier_ = 0;
    std::shared_ptr<LRVLogTimer> logTimer_;
    std::set<std::int64_t> likePosts_;
    std::int32_t commentCount_ = 0;
    std::int32_t visitCount_ = 0;
    std::uint32_t fanType_ = 0;
    std::weak_ptr<LRVLogCelebrityDelegate> delegate_;
};
