/*
 * Fetches user profiles and their posts from the service and mirrors the answers into keyed
 * archive files under the caches folder, one file per identifier and kind. The load methods raise
 * a loading flag, send a request through APIManager and drop the flag first thing in either
 * handler; on success the cache is written before completion runs. Paths come from cachePath,
 * which yields nothing without an identifier, and then nothing is read or written. Clearing stores
 * an empty archive instead of deleting the file, and the readers take that as absent.
 */
#include "app/profile/LRVUsersProfileDataManager.h"

#include <algorithm>
#include <set>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"

namespace {

using Path = std::filesystem::path;

// The root of an archive file; nothing for a missing file. A file that cannot be decoded
// is overwritten with an empty archive so that it reads as absent from then on.
std::optional<foundation::ArchiveValue> readClearingDamage(const Path& path) {
    if (!foundation::FileManager::fileExistsAtPath(path))
        return std::nullopt;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(path);
    if (!root) {
        foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(), path);
        return std::nullopt;
    }
    return root;
}

// Gives posts only when the root holds a list, so a missing, damaged or cleared file comes out as
// nothing.
std::optional<LRVUsersProfileDataManager::Posts> postsFrom(
    const std::optional<foundation::ArchiveValue>& root) {
    if (!root || !root->elements())
        return std::nullopt;
    return root->objectsAs<Post>();
}

}  // namespace

LRVUsersProfileDataManager& LRVUsersProfileDataManager::sharedManager() {
    return foundation::Shared<LRVUsersProfileDataManager>::instance();
}

// Refreshes the given object in place, so its other holders see the new values too. A null user
// ends here without either callback and without touching the loading flag. An answer lacking
// account still counts as success and passes the user on unchanged.
void LRVUsersProfileDataManager::reloadUser(const std::shared_ptr<const MemberSession>& session,
                                            const std::shared_ptr<User>& user,
                                            UserCompletion completion, Failure failure) {
    if (!user)
        return;
    setIsUserLoading(true);
    const Json identifier = user->identifier() ? Json(*user->identifier()) : Json(nullptr);
    // The handlers capture a bare this, so the manager has to outlive its requests.
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = APIManager::pathForGetProfileWithIdentifier(session, identifier),
         .session = session},
        [this, user, completion](const Json& JSON) {
            setIsUserLoading(false);
            if (const Json* account = foundation::json::get(JSON, "account"))
                user->setPropertiesFromDictionary(*account);
            saveUserCache(user);
            if (completion)
                completion(user);
        },
        [this, failure](const foundation::Error& error) {
            setIsUserLoading(false);
            if (failure)
                failure(error);
        });
}

void LRVUsersProfileDataManager::loadUserWithIdentifier(
    const std::shared_ptr<const MemberSession>& session, std::int64_t identifier,
    UserCompletion completion, Failure failure) {
    setIsUserLoading(true);
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = APIManager::pathForGetProfileWithIdentifier(session, identifier),
         .session = session},
        [this, identifier, completion, failure](const Json& JSON) {
            setIsUserLoading(false);
            const Json* account = foundation::json::get(JSON, "account");
            // With both a cached user and an account, the cached user takes the new values; with
            // an account only, a new user is built; with a cached user only, it is passed on as it
            // is; with neither, failure gets tryAgainError.
            auto user = userFromCacheWithIdentifier(identifier);
            if (user && account)
                user->setPropertiesFromDictionary(*account);
            else if (!user && account)
                user = User::initWithDictionary(*account);
            if (!user) {
                // An answer without a user leaves nothing to show.
                if (failure)
                    failure(LRVUtilities::tryAgainError());
                return;
            }
            saveUserCache(user);
            if (completion)
                completion(user);
        },
        [this, failure](const foundation::Error& error) {
            setIsUserLoading(false);
            if (failure)
                failure(error);
        });
}

// Loads one page of posts. A lastIdentifier of 0 asks for the first page and replaces the cached
// list; another value appends to it, so 40 cached posts and a page of 20 give completion all 60.
void LRVUsersProfileDataManager::loadUsersTimelineWithIdentifier(
    const std::shared_ptr<const MemberSession>& session, std::int64_t identifier,
    std::int64_t lastIdentifier, PostsCompletion completion, Failure failure,
    std::function<bool()> stillWanted) {
    setIsPostsLoading(true);
    APIManager::apiRequest(
        {.method = APIMethod::GET,
         .urlPath = APIManager::pathForGetUsersPostsWithUsersIdentifier(session, identifier,
                                                                        lastIdentifier),
         .session = session},
        [this, identifier, lastIdentifier, completion,
         stillWanted = std::move(stillWanted)](const Json& JSON) {
            setIsPostsLoading(false);
            const Json* feed = foundation::json::get(JSON, "userFeed");
            const bool isList = foundation::json::isArray(feed);
            // Counts raw entries, not the posts built from them, so an entry that Post rejects
            // does not end the paging early.
            const bool hasMore = isList && feed->size() >= kPageSize;
            Posts posts;
            if (lastIdentifier != 0)
                posts = cachedUsersTimelinePostsWithIdentifier(identifier).value_or(Posts{});
            if (isList) {
                for (const Json& entry : *feed) {
                    if (auto post = Post::initWithDictionary(entry))
                        posts.push_back(std::move(post));
                }
            }
            // stillWanted is asked when the answer arrives, not at the start. If it says no, the
            // cache is left as it was, yet completion still gets the posts; without the function
            // the save goes ahead.
            if (!stillWanted || stillWanted())
                saveUsersTimelinePostsCache(posts, identifier);
            if (completion)
                completion(posts, hasMore);
        },
        [this, failure](const foundation::Error& error) {
            setIsPostsLoading(false);
            if (failure)
                failure(error);
        });
}

// False means a null user, a missing identifier or a failed write.
bool LRVUsersProfileDataManager::saveUserCache(const std::shared_ptr<User>& user) {
    auto path = user ? filePathForUserWithIdentifier(user->identifier()) : std::nullopt;
    return path &&
           foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(user), *path);
}

// This read may also write: a file that cannot be decoded is emptied on the way.
std::shared_ptr<User> LRVUsersProfileDataManager::userFromCacheWithIdentifier(
    std::optional<std::int64_t> identifier) {
    auto path = filePathForUserWithIdentifier(identifier);
    if (!path)
        return nullptr;
    auto root = readClearingDamage(*path);
    return root ? root->objectAs<User>() : nullptr;
}

// Reads like userFromCacheWithIdentifier but leaves a damaged file as it is.
std::shared_ptr<User> LRVUsersProfileDataManager::cachedUserWithIdentifier(
    std::optional<std::int64_t> identifier) {
    auto path = filePathForUserWithIdentifier(identifier);
    if (!path || !foundation::FileManager::fileExistsAtPath(*path))
        return nullptr;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(*path);
    return root ? root->objectAs<User>() : nullptr;
}

// Writes the empty archive even where no file existed before.
bool LRVUsersProfileDataManager::clearUserCache(const std::shared_ptr<User>& user) {
    auto path = user ? filePathForUserWithIdentifier(user->identifier()) : std::nullopt;
    return path && foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(), *path);
}

bool LRVUsersProfileDataManager::saveUsersTimelinePostsCache(
    const Posts& posts, std::optional<std::int64_t> identifier) {
    auto path = filePathForUserPostsWithIdentifier(identifier);
    return path &&
           foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(posts), *path);
}

std::optional<LRVUsersProfileDataManager::Posts>
LRVUsersProfileDataManager::cachedUsersTimelinePostsWithIdentifier(
    std::optional<std::int64_t> identifier) {
    auto path = filePathForUserPostsWithIdentifier(identifier);
    if (!path)
        return std::nullopt;
    return postsFrom(readClearingDamage(*path));
}

bool LRVUsersProfileDataManager::clearUsersTimelinePostsCacheWithIdentifier(
    std::optional<std::int64_t> identifier) {
    auto path = filePathForUserPostsWithIdentifier(identifier);
    return path && foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(), *path);
}

// Drops the given posts from the cached list by identifier and returns what is left: 1, 2, 3 minus
// 2 saves and returns 1, 3. With no readable list it writes an empty archive and returns nothing.
std::optional<LRVUsersProfileDataManager::Posts> LRVUsersProfileDataManager::removePosts(
    const Posts& posts, std::optional<std::int64_t> identifier) {
    auto cached = cachedUsersTimelinePostsWithIdentifier(identifier);
    if (!cached) {
        clearUsersTimelinePostsCacheWithIdentifier(identifier);
        return std::nullopt;
    }
    std::set<std::int64_t> removed;
    // Null posts and posts without an identifier cannot be matched, so they are left out of the
    // set.
    for (const auto& post : posts) {
        if (post && post->identifier())
            removed.insert(*post->identifier());
    }
    // Cached posts without an identifier are kept.
    std::erase_if(*cached, [&removed](const std::shared_ptr<Post>& post) {
        return post->identifier() && removed.contains(*post->identifier());
    });
    saveUsersTimelinePostsCache(*cached, identifier);
    return cached;
}

std::optional<Path> LRVUsersProfileDataManager::filePathForUserWithIdentifier(
    std::optional<std::int64_t> identifier) {
    return cachePath("user", identifier);
}

std::optional<Path> LRVUsersProfileDataManager::filePathForUserPostsWithIdentifier(
    std::optional<std::int64_t> identifier) {
    return cachePath("userfeed", identifier);
}

// Identifier 42 in folder user gives .contents/user/42.dat below the caches directory. The folder
// keeps a user's profile and posts apart, as both files carry the same name. Asking for a path
// also creates the folders, even for a read.
std::optional<Path> LRVUsersProfileDataManager::cachePath(const char* folder,
                                                          std::optional<std::int64_t> identifier) {
    if (!identifier)
        return std::nullopt;
    auto directory = checkDirectoryComponents({".contents", folder}, foundation::Sandbox::caches());
    return directory / (std::to_string(*identifier) + ".dat");
}

// Makes sure that each nested folder exists and returns the innermost one. It works from the
// outside in, so a parent is there before its child is made.
Path LRVUsersProfileDataManager::checkDirectoryComponents(
    const std::vector<std::string>& components, const Path& inDirectory) {
    Path path = inDirectory;
    for (const auto& component : components) {
        path /= component;
        bool isDirectory = false;
        const bool exists = foundation::FileManager::fileExistsAtPath(path, &isDirectory);
        if (exists && isDirectory)
            continue;
        // A plain file in the folder's place is deleted, since a directory could not be created
        // over it.
        if (exists)
            foundation::FileManager::removeItemAtPath(path);
        foundation::FileManager::createDirectoryAtPath(path, false);
    }
    return path;
}
