// FiltersManager: the list on cloud storage and its merge into the local list.

#include <algorithm>

#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/service/CloudStorage.h"
#include "app/support/UserDefaultManager.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/URLRequest.h"

namespace json = foundation::json;

namespace {

// The list has one fixed path on cloud storage, and CloudStorage::URLForPath turns it into the
// address that is fetched. Its body must be a JSON object with a "filters" array and may carry a
// "resolutions" array.
constexpr const char* kRemoteListPath = "lirvane-filters/newFilters_v7.json";
constexpr double kListTimeout = 10;

// Used for both refusals of a downloaded body, text that is not JSON and a list without usable
// filters, so failHandler gets the same domain and code for each and only the description differs.
foundation::Error unreadableListError(const char* reason) {
    return foundation::Error(foundation::kCocoaErrorDomain, 3840,
                             {{foundation::kLocalizedDescriptionKey, reason}});
}

// Filters are compared by identifier alone. One without an identifier equals nothing, not even
// itself, so the merge treats such a remote filter as new each time and, in the user's order,
// drops such a local one.
bool sameFilter(const LirvaneFilter& a, const LirvaneFilter& b) {
    return a.identifier() && b.identifier() && *a.identifier() == *b.identifier();
}

// A missing version counts as 0: a remote filter with version 1 replaces an unversioned local one,
// while two unversioned filters tie and the local one may stay.
std::int64_t versionOf(const LirvaneFilter& filter) {
    return filter.filterVersion().value_or(0);
}

void setActivityIndicatorVisible(bool visible) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(visible);
}

}  // namespace

// Fetches the list past the caches, then hands the body to handleSyncResponse, which ends in one
// of the two handlers. A failed request goes straight to failHandler and leaves the local list
// alone.
void FiltersManager::startSyncFilterDataWithCompleteHandler(CompleteHandler completeHandler,
                                                            FailHandler failHandler) {
    net::URLRequest request(CloudStorage::URLForPath(kRemoteListPath), kListTimeout,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    // The callback holds the manager weakly, so a pending request does not keep it alive. If it is
    // gone when the response arrives, the body is dropped and neither handler runs.
    std::weak_ptr<FiltersManager> weak = weakSelf();
    operation->setCompletionBlockWithSuccess(
        [weak, completeHandler, failHandler](net::HTTPRequestOperation& op) {
            setActivityIndicatorVisible(false);
            if (auto self = weak.lock())
                self->handleSyncResponse(op.responseData(), completeHandler, failHandler);
        },
        [failHandler](net::HTTPRequestOperation&, const foundation::Error& error) {
            setActivityIndicatorVisible(false);
            failHandler(error);
        });
    // Switched on before the start, so that the switch-off in either callback comes after it.
    setActivityIndicatorVisible(true);
    operation->start();
}

// Checks the whole body before it touches stored state: the two early returns come before the
// resolutions are written and before the merge. What follows must keep its order, namely load the
// local list, store the resolutions, handle the old order, merge, report.
void FiltersManager::handleSyncResponse(const std::string& body,
                                        const CompleteHandler& completeHandler,
                                        const FailHandler& failHandler) {
    auto document = json::parse(body);
    if (!document) {
        failHandler(unreadableListError(
            "The data couldn't be read because it isn't in the correct format."));
        return;
    }
    FilterList remote;
    if (const Json* entries = json::get(*document, "filters"); json::isArray(entries)) {
        for (const Json& entry : *entries) {
            // An entry that initWithDictionary refuses is left out and the rest of the list still
            // counts; only when no entry survives is the list refused.
            if (auto filter = LirvaneFilter::initWithDictionary(entry))
                remote.push_back(std::move(filter));
        }
    }
    // A list without filters would empty the local list for good (an empty list is never
    // merged again): it is refused and the list stays as it is.
    if (remote.empty()) {
        failHandler(unreadableListError("The filter list holds no filters."));
        return;
    }
    // The local list is loaded first: loading the built-in list stores its own
    // resolutions, which must not replace the remote ones.
    loadedFilters();
    auto& defaults = UserDefaultManager::sharedManager();
    if (const Json* resolutions = json::get(*document, "resolutions");
        json::isArray(resolutions) && !resolutions->empty()) {
        defaults.setArrayValue(*foundation::ArchiveValue::fromJson(*resolutions).elements(),
                               "download_resolution");
    }
    // Has to run before syncFilterData, which removes "filterOrder" once the merged list is saved.
    if (checkSameOrder(defaults.getArrayForKey("filterOrder")))
        migrateLegacyOrder(remote);
    syncFilterData(remote);
    completeHandler();
}

// Builds a new list and leaves both inputs as they are. With `changed` false the result follows
// the remote list entry by entry; with it true the local order is the base and the remote list is
// worked into it.
FiltersManager::FilterList FiltersManager::mergedFilters(const FilterList& local,
                                                         const FilterList& remote, bool changed) {
    if (!changed) {
        // The remote order wins; a local filter stays only while it is as new and has
        // its thumbnails.
        FilterList result;
        result.reserve(remote.size());
        for (const auto& candidate : remote) {
            auto found = std::find_if(local.begin(), local.end(),
                                      [&](const Filter& h) { return sameFilter(*h, *candidate); });
            // With a local version 3 that has a thumbnail, a remote 3 or 2 keeps the local filter
            // and a remote 4 replaces it. Without the thumbnail the remote one is taken at any
            // version.
            if (found == local.end() || versionOf(*candidate) > versionOf(**found)) {
                result.push_back(candidate);
            } else {
                result.push_back((*found)->thumbnail() ? *found : candidate);
            }
        }
        return result;
    }

    // The user's order stays: filters the remote list no longer has go, newer ones take
    // their place, new ones go to the front (addLeft) or the end.
    FilterList working;
    working.reserve(local.size() + remote.size());
    for (const auto& filter : local) {
        const bool kept = std::any_of(remote.begin(), remote.end(),
                                      [&](const Filter& g) { return sameFilter(*filter, *g); });
        if (kept)
            working.push_back(filter);
    }
    // Counts the filters already put at the front, so that they keep their remote order. Local A,
    // B, C with remote C, D (addLeft), E, F (addLeft), A starts as A, C, then becomes D, A, C,
    // then D, A, C, E, and ends as D, F, A, C, E.
    std::size_t front = 0;
    std::vector<std::size_t> matches;
    for (const auto& incoming : remote) {
        matches.clear();
        for (std::size_t i = 0; i < working.size(); ++i) {
            if (sameFilter(*working[i], *incoming))
                matches.push_back(i);
        }
        // Several local copies collapse into the remote filter at the place of the first, whatever
        // the versions. Erasing runs from the back so that the smaller indices stay valid: with
        // matches 1, 4 and 6, first 6 goes, then 4, and 1 is kept.
        if (matches.size() >= 2) {
            working[matches.front()] = incoming;
            for (auto it = matches.rbegin(); it + 1 != matches.rend(); ++it)
                working.erase(working.begin() + static_cast<std::ptrdiff_t>(*it));
        } else if (matches.size() == 1) {
            const Filter& current = working[matches.front()];
            // An equal or older remote version normally leaves the local filter alone. The
            // exception is a local filter with recipes but no thumbnail, which gives way at any
            // version.
            if (versionOf(*incoming) > versionOf(*current) ||
                (!current->thumbnail() && !current->recipes().empty())) {
                working[matches.front()] = incoming;
            }
        } else if (incoming->addLeft()) {
            const std::size_t at = std::min(front, working.size());
            working.insert(working.begin() + static_cast<std::ptrdiff_t>(at), incoming);
            ++front;
        } else {
            working.push_back(incoming);
        }
    }
    return working;
}

void FiltersManager::syncFilterData(const FilterList& remote) {
    auto& local = loadedFilters();
    // An empty local list is only saved again; the remote filters are not taken over.
    if (local.empty()) {
        save();
        return;
    }
    FilterList merged = mergedFilters(local, remote, isChanged());
    // The index is worked out on the merged list before the next line moves that list away.
    visibleIndex_ = indexOfOriginalFilterWithinAnyFilters(merged);
    setFilters(std::move(merged));
    // "filterOrder" goes only after a successful save; otherwise it stays stored for a later sync.
    if (save())
        UserDefaultManager::sharedManager().removeObjectForKey("filterOrder");
}
