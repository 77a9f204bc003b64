/*
 * Keeps the official notices as one shared in-memory list backed by a file in the caches folder.
 * The list is read from the file on first use, a page fetched from the service is merged into it,
 * and the completion handler runs after the merge. Fetching does not write the file: a caller that
 * wants new notices or read marks kept must call save().
 */
#include "app/news/OfficialNewsManager.h"

#include <algorithm>

#include "app/news/OfficialNew.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/support/LRVArchiveFile.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/URLRequest.h"

namespace {

// Goes into both the file name and the request path, so with "fr" the list is kept in
// officialnews_fr.dat and French notices are requested.
std::string officialNewsLanguage() {
    auto languages = foundation::Locale::preferredLanguages();
    return languages.empty() ? std::string("en") : languages.front();
}

}  // namespace

OfficialNewsManager& OfficialNewsManager::sharedManager() {
    return foundation::Shared<OfficialNewsManager>::instance();
}

std::filesystem::path OfficialNewsManager::filePath() const {
    return foundation::Sandbox::caches() /
           foundation::format("officialnews_%@.dat", officialNewsLanguage());
}

OfficialNewsManager::List& OfficialNewsManager::officialNews() {
    // An empty list counts as not yet loaded, so the file is tried again at each call until
    // something is held.
    if (officialNews_.empty()) {
        if (auto root = LRVArchiveFile::read(filePath()); root && root->elements())
            officialNews_ = root->objectsAs<OfficialNew>();
    }
    return officialNews_;
}

bool OfficialNewsManager::save() {
    return foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(officialNews_),
                                                        filePath());
}

bool OfficialNewsManager::mergeAnswer(const Json& JSON) {
    // Read as the service client reads it (1, "1" and true succeed).
    if (foundation::json::stringFromValue(foundation::json::get(JSON, "status")) != "1")
        return false;
    List& list = officialNews();
    const Json* notices = foundation::json::get(JSON, "notices");
    if (!notices || !notices->is_array())
        return true;
    for (const auto& entry : *notices) {
        auto notice = OfficialNew::initWithDictionary(entry);
        if (!notice)
            continue;
        auto held = std::find_if(list.begin(), list.end(), [&](const auto& old) {
            // A missing sort key counts as 0. If key 7 is held and read, a fetched 7 takes its
            // place and stays read, while an unheld 8 goes to the end as unread.
            return old->sortKey().value_or(0) == notice->sortKey().value_or(0);
        });
        if (held != list.end()) {
            // Must come before the replacement below, which drops the list's hold on the old
            // notice and its mark.
            notice->setReaded((*held)->readed());
            *held = notice;
        } else {
            list.push_back(notice);
        }
    }
    return true;
}

void OfficialNewsManager::loadOfficialNewsWithPage(long page, CompleteHandler completeHandler,
                                                   FailedHandler failedHandler) {
    std::string path = foundation::format("/notices/get/v1/%@/%ld", officialNewsLanguage(), page);
    net::URLRequest request = APIManager::getRequest(
        {.method = APIMethod::GET, .urlPath = path, .params = Json::object()});
    request.setValue(APIManager::serviceAPIKey(), "API-KEY");
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [completeHandler, failedHandler](const net::URLRequest&, const net::HTTPURLResponse&,
                                         const Json& JSON) {
            // A completed request can still be refused by its status; that reaches the failure
            // handler as code 400 with the answer attached.
            if (!sharedManager().mergeAnswer(JSON)) {
                if (failedHandler)
                    failedHandler(foundation::Error(kLirvaneErrorDomain, 400, JSON));
                return;
            }
            if (completeHandler)
                completeHandler();
        },
        [failedHandler](const net::URLRequest&, const net::HTTPURLResponse*,
                        const foundation::Error& error, const Json&) {
            if (failedHandler)
                failedHandler(error);
        });
    operation->start();
}
