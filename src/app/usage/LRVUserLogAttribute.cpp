#include "app/usage/LRVUserLogAttribute.h"

#include <limits>

#include "app/usage/LRVUserLogAttributeDefaults.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Shared.h"

namespace {

// The record and its registration come and go together, so that a fresh store (a new
// installation) answers isFirstLaunch YES again.
struct RegisteredDefaults {
    LRVUserLogAttributeDefaults record;
    RegisteredDefaults() { record.setupDefaults(); }
};

}  // namespace

LRVUserLogAttributeDefaults& LRVUserLogAttribute::userDefaults() {
    return foundation::Shared<RegisteredDefaults>::instance().record;
}

LRVUserLogAttribute LRVUserLogAttribute::createInstance() {
    const auto& d = userDefaults();
    LRVUserLogAttribute a;
    a.isFirstLaunch_ = d.isFirstLaunch();
    a.downloadFromCelebrityId_ = d.downloadFromCelebrityId();
    a.downloadFromURL_ = d.downloadFromURL();
    a.setStartCount(d.int32ForKey("startCount"));
    a.setSaveCount(d.int32ForKey("saveCount"));
    a.setShareCount(d.int32ForKey("shareCount"));
    a.setLikeCount(d.int32ForKey("likeCount"));
    a.setCommentCount(d.int32ForKey("commentCount"));
    a.setFollowCount(d.int32ForKey("followCount"));
    a.setFollowerCount(d.int32ForKey("followerCount"));
    a.lastStartDate_ = d.lastStartDate();
    a.followerLogType_ = d.int32ForKey("followerLogType");
    return a;
}

void LRVUserLogAttribute::save() const {
    auto& d = userDefaults();
    // One rewrite of the preferences for the whole record, not one per value that changed: a
    // launch changes two, and each rewrite waits for the disk on the way to the first frame.
    d.store().performBatch([&] {
        d.setIsFirstLaunch(isFirstLaunch_);
        d.setDownloadFromCelebrityId(downloadFromCelebrityId_);
        d.setDownloadFromURL(downloadFromURL_);
        d.setInt32(startCount_, "startCount");
        d.setInt32(saveCount_, "saveCount");
        d.setInt32(shareCount_, "shareCount");
        d.setInt32(likeCount_, "likeCount");
        d.setInt32(commentCount_, "commentCount");
        d.setInt32(followCount_, "followCount");
        d.setInt32(followerCount_, "followerCount");
        d.setLastStartDate(lastStartDate_);
        d.setInt32(followerLogType_, "followerLogType");
    });
    // The values are in the file already; the flush to the disk (tens of milliseconds on a busy
    // one) waits for the first frame at launch. Nothing leaves the device before it: the usage
    // log that reports these counters is sent after the flush.
    foundation::FirstFrame::afterDrawn([] { userDefaults().save(); });
}

void LRVUserLogAttribute::countUp(std::int32_t (LRVUserLogAttribute::*get)() const,
                                  void (LRVUserLogAttribute::*set)(std::int32_t)) {
    auto snapshot = createInstance();
    std::int32_t value = (snapshot.*get)();
    if (value < std::numeric_limits<std::int32_t>::max())
        ++value;
    (snapshot.*set)(value);
    snapshot.save();
}

void LRVUserLogAttribute::countUpStartCount() {
    countUp(&LRVUserLogAttribute::startCount, &LRVUserLogAttribute::setStartCount);
}

void LRVUserLogAttribute::countUpSave() {
    countUp(&LRVUserLogAttribute::saveCount, &LRVUserLogAttribute::setSaveCount);
}

void LRVUserLogAttribute::countUpLike() {
    countUp(&LRVUserLogAttribute::likeCount, &LRVUserLogAttribute::setLikeCount);
}

void LRVUserLogAttribute::countUpComment() {
    countUp(&LRVUserLogAttribute::commentCount, &LRVUserLogAttribute::setCommentCount);
}

void LRVUserLogAttribute::countUpShare() {
    countUp(&LRVUserLogAttribute::shareCount, &LRVUserLogAttribute::setShareCount);
}

void LRVUserLogAttribute::followerActionLogComplete() {
    auto snapshot = createInstance();
    snapshot.setFollowerLogType(3);
    snapshot.save();
}
