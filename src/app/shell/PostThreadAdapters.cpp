#include "app/shell/PostThreadAdapters.h"

#include <memory>
#include <utility>

#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount+LRVUserLog.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/LirvaneSNSPhotoContributor.h"
#include "app/service/Post.h"
#include "app/service/User.h"
#include "app/shell/TimelinePortAdapters.h"
#include "app/social/LRVHashtag.h"
#include "app/social/LikeManager.h"
#include "app/social/ReportManager.h"
#include "app/timeline/CommentPostDataManager.h"
#include "app/timeline/CommentsDataManager.h"
#include "app/timeline/TimelinePorts.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogTimer.h"
#include "app/usage/LRVLogUserStatus.h"
#include "app/usage/UserLogManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using ThreadFailure = PostThread::Failure;

// Hashtags written in a comment are recorded with this use.
constexpr std::int32_t kThreadCommentHashtagType = 2;

Json threadAdapterNumberOrNull(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json(nullptr);
}

class ThreadService final : public PostThread::Service {
  public:
    void loadPost(std::int64_t identifier, std::function<void(std::shared_ptr<Post>)> done,
                  ThreadFailure failed) override {
        const auto& account = LRVAccountManager::currentAccount();
        const long long number = identifier;
        const std::string path = account.isSNSUser()
                                     ? foundation::format("/timelines/feed/v2/%@/%lld",
                                                          account.SNSToken().value_or(""), number)
                                     : foundation::format("/timelines/feed/v2r/%lld", number);
        APIManager::apiRequest(
            {.method = APIMethod::GET, .urlPath = path},
            [done = std::move(done)](const Json& JSON) {
                const Json* posts = foundation::json::get(JSON, "posts");
                if (!posts || !posts->is_array() || posts->empty()) {
                    done(nullptr);
                    return;
                }
                done(Post::initWithDictionary(posts->front()));
            },
            std::move(failed));
    }
    void loadComments(std::int64_t post, std::int64_t last,
                      std::function<void(std::optional<PostThread::Comments>)> done,
                      ThreadFailure failed) override {
        CommentsDataManager::loadCommentsWithIdentifier(post, last, std::move(done),
                                                        std::move(failed));
    }
    void deletePost(std::int64_t post, std::function<void()> done, ThreadFailure failed) override {
        LirvaneSNSPhotoContributor::deletePostWithPostIdentifier(
            post, [done = std::move(done)](std::int64_t) { done(); }, std::move(failed));
    }
    void reportPost(std::int64_t post, std::function<void()> done, ThreadFailure failed) override {
        ReportManager::sendReportWithPostIdentifier(post, std::move(done), std::move(failed));
    }
    void deleteComment(std::int64_t comment,
                       std::function<void(const foundation::Error*)> done) override {
        CommentPostDataManager::deleteCommentWithCommentID(
            TimelinePortAdapters::requester(), comment, std::nullopt,
            [done = std::move(done)](std::optional<std::int64_t>,
                                     const std::optional<foundation::Error>& error) {
                done(error ? &*error : nullptr);
            });
    }
    void reportComment(std::int64_t post, std::int64_t comment, std::function<void()> done,
                       ThreadFailure failed) override {
        ReportManager::sendCommentReportWithPostIdentifier(post, comment, std::move(done),
                                                           std::move(failed));
    }
    void sendComment(const std::string& wire, const std::string& mentions,
                     const std::shared_ptr<Post>& post,
                     std::function<void(const foundation::Error*)> done) override {
        CommentPostDataManager::sendComment(
            TimelinePortAdapters::requester(), PostThreadAdapters::commentCounting(), wire,
            mentions, post,
            [done = std::move(done)](std::optional<std::int64_t>,
                                     const std::optional<foundation::Error>& error) {
                done(error ? &*error : nullptr);
            });
    }
    void likeComment(bool like, const std::shared_ptr<Post>& post, std::int64_t comment,
                     std::function<void(bool, std::optional<std::int64_t>)> done,
                     ThreadFailure failed) override {
        LikeManager::sendLike(like, post, comment, std::move(done), std::move(failed));
    }
};

// The post thread's member, and the home timeline's, which also asks for a device-only user.
class ThreadMember final : public TimelineFlow::Member {
  public:
    bool isMember() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    bool isReadOnly() override { return LRVAccountManager::currentAccount().isROMUser(); }
    bool isSelf(std::int64_t identifier) override {
        return LRVAccountManager::currentAccount().hasSNSIdentifier(Json(identifier));
    }
};

class ThreadLog final : public PostThread::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UserLogManager::sharedManager().stamp(event, attributes);
    }
    void significantEvent() override { Rovinel::userDidSignificantEvent(true); }
    Json shownAttributes(const Post& post) override {
        const auto author = post.user() ? post.user()->identifier() : std::nullopt;
        auto& status = LRVLogUserStatus::sharedObject();
        const auto& account = LRVAccountManager::currentAccount();
        std::string stayed;
        if (auto celebrity = status.logCelebrityWithUserIdentifier(author);
            celebrity && celebrity->logTimer())
            stayed = celebrity->logTimer()->stayedTimeTypeString();
        Json attributes = {
            {"user_type", LRVUserLog::accountLevelForUserLog(account)},
            {"user_id", account.SNSIdentifier().value_or(0)},
            {"target_id", threadAdapterNumberOrNull(author)},
            {"target_segment", post.user() ? post.user()->accountSegmentTypeForUserLog() : -1},
            {"stayed_time", stayed}};
        attributes.update(status.logAttributes());
        return attributes;
    }
    void commenting(const std::optional<std::int64_t>& author) override {
        foundation::NotificationCenter::defaultCenter().post(
            LRVLogUserStatusViewDidCommentNotification, nullptr,
            {{"userIdentifier", threadAdapterNumberOrNull(author)}});
    }
    void rememberHashtag(const std::string& hashtag) override {
        LRVHashtag::createOrUpdate(hashtag, kThreadCommentHashtagType);
    }
};

}  // namespace

std::shared_ptr<CommentPostDataManager::Counting> PostThreadAdapters::commentCounting() {
    class SharedCounting final : public CommentPostDataManager::Counting {
      public:
        bool isActionComplete(long code) override {
            return IncentiveDataManager::sharedManager().checkCompleteAction(code);
        }
        void permitAction(long code, std::function<void(int result)> done) override {
            IncentiveDataManager::sharedManager().permitIncentive(
                code, [done = std::move(done)](int result, int) { done(result); });
        }
        int accountLevel() override {
            return LRVUserLog::accountLevelForUserLog(LRVAccountManager::currentAccount());
        }
        Json statusAttributes() override {
            return LRVLogUserStatus::sharedObject().logAttributes();
        }
        void stamp(UsageEvent event, const Json& attributes) override {
            UserLogManager::sharedManager().stamp(event, attributes);
        }
    };
    return std::make_shared<SharedCounting>();
}

void PostThreadAdapters::add(TimelinePorts& ports) {
    ports.threadService = std::make_shared<ThreadService>();
    auto member = std::make_shared<ThreadMember>();
    ports.threadMember = member;
    ports.homeMember = member;
    ports.threadLog = std::make_shared<ThreadLog>();
}
