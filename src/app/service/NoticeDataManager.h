#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

class NoticeDataManagerDelegate;

// The service's official notices for the device language: one page of them, or only how
// many there are. The last total the service gave is kept per language in the user
// defaults, so that the number of notices not opened yet can be answered at any time.
// An instance serves one receiver at a time; it lives until its request has ended.
class NoticeDataManager : public std::enable_shared_from_this<NoticeDataManager> {
  public:
    static std::shared_ptr<NoticeDataManager> make();

    // Loads page `page` (from 0) of the notices.
    void getDataFromServer(long page);
    // Loads page 0 only to learn the total; the receiver gets the unread number.
    void getCountNew();

    // The unread number for a total: 0 for none; the total less the opened notices (not
    // below 0) when some were opened, else the total.
    static long getNewNotices(const std::optional<Json>& count);
    // `number` plus the unread notices of the stored total, at most 99; `number` alone
    // when no total is stored.
    static long getNewNoticeNumPlusNum(long number);
    // The unread number of the stored total as decimal text.
    static std::string getNewNotices();

    std::shared_ptr<NoticeDataManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NoticeDataManagerDelegate>& delegate) {
        delegate_ = delegate;
    }
    const std::optional<Json>& noticeArray() const { return noticeArray_; }
    void setNoticeArray(std::optional<Json> notices) { noticeArray_ = std::move(notices); }
    bool isCountNewOn() const { return isCountNewOn_; }
    void setIsCountNewOn(bool on) { isCountNewOn_ = on; }

    // User-defaults keys of a language: the stored total and the opened notices.
    static std::string countKey(const std::string& language);
    static std::string shownListKey(const std::string& language);

  private:
    NoticeDataManager() = default;
    void handleAnswer(const Json& JSON, const std::string& language);

    std::weak_ptr<NoticeDataManagerDelegate> delegate_;
    std::optional<Json> noticeArray_;
    bool isCountNewOn_ = false;
};
