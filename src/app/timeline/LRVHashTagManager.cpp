/*
 * Feeds the shared paging with the posts of one hashtag: the base class owns list and cursor, and
 * this source forwards each page request with its hashtag.
 */
#include "app/timeline/LRVHashTagManager.h"

#include "app/social/LRVHashtag.h"
#include "app/timeline/LRVHashtagAPIManager.h"

std::shared_ptr<LRVHashTagManager> LRVHashTagManager::initWithHashTag(const std::string& hashtag) {
    return std::shared_ptr<LRVHashTagManager>(new LRVHashTagManager(hashtag));
}

std::shared_ptr<LRVHashTagManager> LRVHashTagManager::init() {
    return initWithHashTag({});
}

// The base class is initialized first and takes the text as title; only then is it moved into
// `hashtag_`.
LRVHashTagManager::LRVHashTagManager(std::string hashtag)
    : LRVPagedPostManager(hashtag), hashtag_(std::move(hashtag)) {}

void LRVHashTagManager::willRequestFurtherPage() {
    LRVHashtag::createOrUpdate(hashtag_, LRVHashtag::kTypeViewed);
}

void LRVHashTagManager::requestPage(const Json& lastIdentifier, PageHandler onPage,
                                    Failure onFailure) {
    LRVHashtagAPIManager::getHashTagList(hashtag_, lastIdentifier, std::move(onPage),
                                         std::move(onFailure));
}
