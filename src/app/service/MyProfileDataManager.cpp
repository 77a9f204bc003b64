/*
 * Fetches the signed-in member's account and posts and keeps them in one archived dictionary. Both
 * loaders hand requestForMember a path format and an apply step. The session is checked before the
 * request is sent and again when the answer arrives; then the step changes the dictionary and
 * saves it. An error from the step goes to the failure handler, otherwise the completion runs.
 */
#include "app/service/MyProfileDataManager.h"

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVMutableUserAccount.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/MemberSession.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Shared.h"

namespace {

using Dictionary = foundation::ArchiveValue::Dictionary;

// "%@" of a number the caller gave: its decimal text, "(null)" for nothing.
std::optional<std::string> text(const Json& value) {
    return foundation::json::stringFromValue(value);
}

// Calling an empty std::function throws, so a missing handler is replaced by one that does nothing
// and can be called without a check.
MyProfileDataManager::FailedHandler orNothing(MyProfileDataManager::FailedHandler failed) {
    if (failed)
        return failed;
    return [](const foundation::Error&) {};
}

}  // namespace

MyProfileDataManager& MyProfileDataManager::sharedManager() {
    return foundation::Shared<MyProfileDataManager>::instance();
}

MyProfileDataManager::Data MyProfileDataManager::loadManagedData() {
    auto stored = loadArchivedObject();
    if (stored) {
        // The pointer refers into `stored`, which ends with this function, so the dictionary is
        // copied into an object of its own. Anything else gives an empty dictionary rather than
        // null, as myProfile() dereferences the data unchecked.
        if (const Dictionary* dictionary = stored->dictionary())
            return std::make_shared<Dictionary>(*dictionary);
    }
    return std::make_shared<Dictionary>();
}

void MyProfileDataManager::requestForMember(const std::string& pathFormat,
                                            const std::optional<std::string>& lastIdentifier,
                                            Apply apply, CompleteHandler complete,
                                            FailedHandler failed) {
    auto session = this->session();
    // No session at all is treated like a device-only one: no request is sent and `failed` is not
    // called.
    if (!session || !session->isMember()) {
        if (complete)
            complete();
        return;
    }
    // The arguments fill the "%@" places in order. The account path has only two places, and its
    // loader passes nullopt for the third.
    const std::string path =
        foundation::format(pathFormat, session->token(), text(session->identity()), lastIdentifier);
    // Replaced before the lambda copies it, so that a failed request and a rejected answer reach
    // the same callable handler.
    failed = orNothing(std::move(failed));
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = session},
        [weak = weakSelf(*this), session, apply = std::move(apply), complete,
         failed](const Json& JSON) {
            // The request does not keep the manager alive; once it is gone, the answer is dropped
            // and neither handler runs.
            auto self = weak.lock();
            if (!self)
                return;
            // An answer for a member who has gone meanwhile is not kept.
            if (session->isCurrent()) {
                if (auto error = apply(*self, JSON)) {
                    failed(*error);
                    // Leaves before the completion, so that one answer does not report both
                    // failure and success.
                    return;
                }
            }
            // Also reached when the member has changed meanwhile: the answer is not stored, but
            // the caller still learns that the request has ended.
            if (complete)
                complete();
        },
        failed);
}

void MyProfileDataManager::loadMyProfileCompleteHandler(CompleteHandler complete,
                                                        FailedHandler failed) {
    auto apply = [](MyProfileDataManager& self,
                    const Json& JSON) -> std::optional<foundation::Error> {
        const Json* accountJSON = foundation::json::get(JSON, "account");
        // A missing "account" and one that is not a dictionary both end as a null user, so the
        // error is returned before anything is stored.
        auto user = accountJSON ? User::initWithDictionary(*accountJSON) : nullptr;
        if (!user)
            return LRVUtilities::responseErrorWithJSON(JSON);
        self.myProfile()["user"] = foundation::ArchiveValue(user);
        self.saveArchive();
        auto& account = LRVAccountManager::currentAccount();
        // The account takes the fields over only when it already holds the identifier just
        // received. A user without an identifier is kept in the profile but leaves the account
        // untouched.
        if (user->identifier() && account.hasSNSIdentifier(*user->identifier())) {
            const Json fields = *accountJSON;
            account.updateAccountWithTransactionIgnoreErrors([&fields](LRVMutableUserAccount& m) {
                m.setSNSAttributesFromResponseJSON(fields);
            });
        }
        return std::nullopt;
    };
    requestForMember("/accounts/get/v3/%@/%@", std::nullopt, std::move(apply), std::move(complete),
                     std::move(failed));
}

void MyProfileDataManager::loadMyPostsWithLastIdentifier(const Json& lastIdentifier,
                                                         CompleteHandler complete,
                                                         FailedHandler failed) {
    // A last identifier that gives no number counts as 0 and starts the list afresh; 57, say, asks
    // for a further page.
    const bool firstPage = foundation::json::numberFromValue(lastIdentifier).value_or(0) == 0;
    auto apply = [firstPage](MyProfileDataManager& self,
                             const Json& JSON) -> std::optional<foundation::Error> {
        auto& profile = self.myProfile();
        std::vector<std::shared_ptr<Post>> posts;
        // A further page goes behind the stored posts: 20 stored and 20 received make 40, as
        // identifiers are not compared.
        if (!firstPage) {
            if (auto found = profile.find("posts"); found != profile.end())
                posts = found->second.objectsAs<Post>();
        }
        // An answer without a "userFeed" array is no error here: a first page then stores an empty
        // list, a further one adds nothing.
        if (const Json* feed = foundation::json::get(JSON, "userFeed"); feed && feed->is_array()) {
            for (const auto& entry : *feed) {
                if (auto post = Post::initWithDictionary(entry))
                    posts.push_back(std::move(post));
            }
        }
        profile["posts"] = foundation::ArchiveValue(posts);
        self.saveArchive();
        return std::nullopt;
    };
    requestForMember("/timelines/getUserFeed/v2/%@/%@/%@", text(lastIdentifier), std::move(apply),
                     std::move(complete), std::move(failed));
}
