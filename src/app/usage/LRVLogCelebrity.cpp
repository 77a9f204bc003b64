/*
 * Counts a user's visits, comments and likes for one celebrity and turns them into a fan level
 * from 0 to 2. Each add method updates its count and then the level, and the delegate is told when
 * the level rises. The counts, level and timer are archived together.
 */
#include "app/usage/LRVLogCelebrity.h"

#include "app/usage/LRVLogCelebrityDelegate.h"
#include "app/usage/LRVLogTimer.h"

namespace {
// Registered during static initialization, under the name by which archives refer to the class.
const bool logCelebrityRegistered =
    foundation::Coding::registerClass<LRVLogCelebrity>("LRVLogCelebrity");
}

LRVLogCelebrity::LRVLogCelebrity(std::int64_t celebrityIdentifier)
    : celebrityIdentifier_(celebrityIdentifier),
      logTimer_(std::make_shared<LRVLogTimer>(LRVLogTimer::Celebrity, celebrityIdentifier)) {}

void LRVLogCelebrity::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    using foundation::ArchiveValue;
    coder.encodeObject(ArchiveValue::int64(celebrityIdentifier_), "celebrityIdentifier");
    coder.encodeObject(logTimer_, "logTimer");
    ArchiveValue::Array posts;
    for (std::int64_t post : likePosts_)
        posts.push_back(ArchiveValue::int64(post));
    coder.encodeObject(ArchiveValue::set(std::move(posts)), "likePosts");
    coder.encodeInt32(commentCount_, "commentCount");
    coder.encodeInt32(visitCount_, "visitCount");
    coder.encodeObject(ArchiveValue::uint32(fanType_), "fanType");
}

void LRVLogCelebrity::initWithCoder(foundation::KeyedUnarchiver& coder) {
    // Decoded first because the replacement timer below needs the identifier.
    celebrityIdentifier_ = coder.decodeInt64("celebrityIdentifier");
    logTimer_ = coder.decodeObjectOfClass<LRVLogTimer>("logTimer");
    if (!logTimer_)
        logTimer_ = std::make_shared<LRVLogTimer>(LRVLogTimer::Celebrity, celebrityIdentifier_);
    likePosts_.clear();
    auto posts = coder.decodeObject("likePosts");
    if (const auto* elements = posts.elements()) {
        for (const auto& element : *elements) {
            // Elements that are not integers are skipped.
            if (auto id = element.integerValue())
                likePosts_.insert(*id);
        }
    }
    commentCount_ = coder.decodeInt32("commentCount");
    visitCount_ = coder.decodeInt32("visitCount");
    fanType_ = static_cast<std::uint32_t>(coder.decodeInt64("fanType"));
}

void LRVLogCelebrity::addVisit() {
    ++visitCount_;
    updateFanType();
}

void LRVLogCelebrity::addComment() {
    ++commentCount_;
    updateFanType();
}

void LRVLogCelebrity::addLikeWithPostIdentifier(std::int64_t postIdentifier) {
    likePosts_.insert(postIdentifier);
    updateFanType();
}

// One count reaching its limit is enough, and the higher level is tested first. With 4 comments, 2
// likes and 7 visits no limit for 2 is met, but one comment already gives 1.
std::uint32_t LRVLogCelebrity::computedFanType() const {
    const auto likes = likeCount();
    if (commentCount_ >= 5 || likes >= 13 || visitCount_ >= 8)
        return 2;
    if (commentCount_ >= 1 || likes >= 3 || visitCount_ >= 4)
        return 1;
    return 0;
}

void LRVLogCelebrity::updateFanType() {
    std::uint32_t level = computedFanType();
    // The level only goes up here, so a stored level stays even if the counts alone would give
    // less.
    if (level <= fanType_)
        return;
    // Stored before the call, so a delegate that asks for fanType() gets the new level and is not
    // called again for it.
    fanType_ = level;
    if (auto delegate = delegate_.lock())
        delegate->didChangeFanType(*this);
}

// Not a plain getter: it recomputes first and may call the delegate, for example when decoded
// counts call for a higher level than the decoded one.
std::uint32_t LRVLogCelebrity::fanType() {
    updateFanType();
    return fanType_;
}
