/*
 * Asks the service for notices in the device's first language and works out how many the member
 * has not opened. getCountNew and getDataFromServer share one request and one answer handler;
 * isCountNewOn_ tells the handler whether to report a number or the notices, which noticeArray_
 * gathers. An accepted answer also updates the stored total, from which the static counters work
 * later without a request. The flag and the array belong to the instance, so one request has to
 * end before the next begins.
 */
#include "app/service/NoticeDataManager.h"

#include <algorithm>

#include "app/service/APIManager.h"
#include "app/service/NoticeDataManagerDelegate.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"

namespace {

// Falls back to "en", so that the request path and the defaults keys have a language even when the
// device lists none.
std::string firstLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

// How many notices of the language the member has opened.
long shownCount(const std::string& language) {
    auto shown =
        foundation::UserDefaults::standard().arrayForKey(NoticeDataManager::shownListKey(language));
    return shown && shown->is_array() ? static_cast<long>(shown->size()) : 0;
}

}  // namespace

std::shared_ptr<NoticeDataManager> NoticeDataManager::make() {
    // std::make_shared cannot reach the private constructor. A shared owner is required, because
    // getDataFromServer calls shared_from_this().
    return std::shared_ptr<NoticeDataManager>(new NoticeDataManager());
}

std::string NoticeDataManager::countKey(const std::string& language) {
    return "ud_notice_NoticeNum_lang_" + language;
}

// No separator stands before the language, so "en" gives "ud_notice_shownNoticeListen". With a
// different spelling, lists already stored would no longer be found.
std::string NoticeDataManager::shownListKey(const std::string& language) {
    return "ud_notice_shownNoticeList" + language;
}

void NoticeDataManager::getCountNew() {
    // Set before the request starts, since handleAnswer reads it to choose what to report; it is
    // cleared again on success and failure alike.
    isCountNewOn_ = true;
    getDataFromServer(0);
}

void NoticeDataManager::getDataFromServer(long page) {
    // handleAnswer appends through this optional, so it must hold an array before the answer
    // comes. An array set beforehand is kept, and the new notices go behind its entries.
    if (!noticeArray_)
        noticeArray_ = Json::array();
    // Read once and captured, so that the total is filed under the language asked for even if the
    // device language changes meanwhile.
    std::string language = firstLanguage();
    std::string path = foundation::format("/notices/get/v1/%@/%ld", language, page);

    net::HTTPClient client(APIManager::serviceBaseURL());
    client.setDefaultHeader("API-KEY", APIManager::serviceAPIKey());
    auto request = client.requestWithMethod("GET", APIManager::URLForPath(path));
    // The request keeps the manager until it has ended.
    auto self = shared_from_this();
    auto& indicator = net::NetworkActivityIndicator::shared();
    indicator.setNetworkActivityIndicatorVisible(true);
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [self, language](const net::URLRequest&, const net::HTTPURLResponse&, const Json& JSON) {
            net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
            self->handleAnswer(JSON, language);
        },
        [self](const net::URLRequest&, const net::HTTPURLResponse*, const foundation::Error&,
               const Json&) {
            net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(false);
            self->isCountNewOn_ = false;
            self->noticeArray_.reset();
            if (auto delegate = self->delegate())
                delegate->getServerDataFailed();
        });
    operation->start();
}

void NoticeDataManager::handleAnswer(const Json& JSON, const std::string& language) {
    // Read as the service client reads it (1, "1" and true succeed). Any other answer is a
    // failure, so that the receiver stops waiting and keeps what it shows.
    if (foundation::json::stringFromValue(foundation::json::get(JSON, "status")) != "1") {
        // Cleared before the delegate is told, so that a new request made from its callback is not
        // undone afterwards.
        isCountNewOn_ = false;
        noticeArray_.reset();
        if (auto delegate = this->delegate())
            delegate->getServerDataFailed();
        return;
    }
    const Json* count = foundation::json::get(JSON, "count");
    auto& defaults = foundation::UserDefaults::standard();
    // An answer without a total removes the old one; otherwise the counters would go on using an
    // outdated number.
    if (count)
        defaults.setObject(*count, countKey(language));
    else
        defaults.removeObjectForKey(countKey(language));
    auto delegate = this->delegate();
    // A count-only answer ends in this branch, and notices it may carry are not gathered.
    if (isCountNewOn_) {
        if (delegate)
            delegate->getCountNewSucceed(
                getNewNotices(count ? std::optional<Json>(*count) : std::nullopt));
        isCountNewOn_ = false;
        return;
    }
    if (const Json* notices = foundation::json::get(JSON, "notices");
        notices && notices->is_array()) {
        for (const auto& notice : *notices) {
            if (notice.is_object())
                noticeArray_->push_back(notice);
        }
    }
    // A copy, so that the delegate's reference stays valid even if it replaces noticeArray_ during
    // the call.
    Json page = *noticeArray_;
    if (delegate)
        delegate->getServerDataSucceed(page);
    noticeArray_.reset();
}

long NoticeDataManager::getNewNotices(const std::optional<Json>& count) {
    if (!count)
        return 0;
    long total = static_cast<long>(foundation::json::integerFromValue(&*count));
    long shown = shownCount(firstLanguage());
    // The bound of 0 applies only once something was opened: a total of 12 with 5 opened gives 7,
    // and 3 with 5 opened gives 0.
    if (shown == 0)
        return total;
    return std::max(0L, total - shown);
}

long NoticeDataManager::getNewNoticeNumPlusNum(long number) {
    std::string language = firstLanguage();
    auto stored = foundation::UserDefaults::standard().objectForKey(countKey(language));
    long total = stored ? static_cast<long>(foundation::json::integerFromValue(&*stored)) : 0;
    // Returns before the cap below, so without a total a `number` of 120 stays 120.
    if (total == 0)
        return number;
    long difference = total - shownCount(language);
    // With 12 stored and 5 opened the difference is 7: a `number` of 3 gives 10, and 95 gives 102,
    // cut to 99. More opened than stored does not lower `number`.
    long result = difference < 0 ? number : number + difference;
    return std::min(result, 99L);
}

std::string NoticeDataManager::getNewNotices() {
    auto stored = foundation::UserDefaults::standard().objectForKey(countKey(firstLanguage()));
    // The overload passes a total through unbounded when nothing was opened, so the bound is
    // applied again: a stored -1 reads "0".
    return std::to_string(std::max(0L, getNewNotices(stored)));
}
