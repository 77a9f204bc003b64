#include "app/shell/NewsPortAdapters.h"

#include "app/news/FollowerNotificationManager.h"
#include "app/news/NewsPorts.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/NotificationUser.h"
#include "app/news/OfficialNewsManager.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/UserFollowManager.h"
#include "app/shell/SharedRelationsPort.h"
#include "app/shell/SharedUsageLogPort.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVPushDataManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressOverlay.h"

namespace {

using Flow = NotificationFlow;

// The custom alert over a black mask.
constexpr unsigned long kNewsAlertBlackMask = 1;

NewsListManager& newsManager(long segment) {
    if (segment == Flow::kOwnNews)
        return NotificationDataManager::sharedManager();
    return FollowerNotificationManager::sharedManager();
}

class NewsAdapter final : public Flow::News {
  public:
    std::shared_ptr<Flow::Notifications> managedNews(long segment) override {
        return newsManager(segment).managedData();
    }
    void load(long segment, std::function<void()> done,
              std::function<void(const foundation::Error&)> failed) override {
        newsManager(segment).loadNotificationCompleteHandler(std::move(done), std::move(failed));
    }
    void saveArchive() override { NotificationDataManager::sharedManager().saveArchive(); }
    void addObserver(const std::shared_ptr<CommonDataManagerObserver>& observer) override {
        NotificationDataManager::sharedManager().addObserver(observer);
        FollowerNotificationManager::sharedManager().addObserver(observer);
    }
    void removeObserver(const CommonDataManagerObserver* observer) override {
        NotificationDataManager::sharedManager().removeObserver(observer);
        FollowerNotificationManager::sharedManager().removeObserver(observer);
    }
};

class FollowsAdapter final : public SharedRelationsPort<Flow::Follows> {
  public:
    void sendFollow(bool follow, const NotificationUser& user, std::function<void(bool)> done,
                    std::function<void(const foundation::Error&)> failed) override {
        UserFollowManager::sendFollow(
            follow, user, [done](bool confirmed, std::int64_t) { done(confirmed); },
            std::move(failed));
    }
};

class WallpapersAdapter final : public Flow::Wallpapers {
  public:
    void fetch(std::function<void()> done,
               std::function<void(const foundation::Error&)> failed) override {
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [done](const std::optional<Json>&) { done(); }, std::move(failed));
    }
};

class MemberAdapter final : public Flow::Member {
  public:
    bool isROMUser() override { return LRVAccountManager::currentAccount().isROMUser(); }
    Flow::Questionnaire questionnaire() override {
        auto& settings = LRVApplicationMetadata::sharedInstance().userDefaults();
        auto& account = LRVAccountManager::currentAccount();
        const auto member = account.SNSIdentifier();
        Flow::Questionnaire questionnaire;
        questionnaire.visible = settings.questantIsVisible();
        questionnaire.member = account.isSNSUser();
        questionnaire.languageCode = account.deviceLanguageCode();
        questionnaire.celebrity =
            LRVApplicationMetadata::isCelebrityID(member ? Json(*member) : Json(nullptr));
        questionnaire.message = settings.questantDialogMassage();
        questionnaire.url = settings.questantURLForSNS();
        return questionnaire;
    }
    void questionnaireShown() override {
        LRVApplicationMetadata::sharedInstance().userDefaults().setBool(false, "questantIsVisible");
    }
    void addObserver(const std::shared_ptr<LRVUserAccountObserver>& observer) override {
        LRVAccountManager::currentAccount().addObserver(observer);
    }
    void removeObserver(const LRVUserAccountObserver* observer) override {
        LRVAccountManager::currentAccount().removeObserver(observer);
    }
};

class OverlayAdapter final : public Flow::Overlay {
  public:
    void showProgress() override { ui::ProgressOverlay::show(); }
    void dismissProgress() override { ui::ProgressOverlay::dismiss(); }
    void showError(const foundation::Error& error) override {
        ui::ProgressOverlay::showErrorWithStatus(
            ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
    }
    void showQuestionnaire(const std::optional<std::string>& message,
                           const std::optional<std::string>& url) override {
        auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
        alert->addCancelButtonWithTitle(foundation::localizedString("APPIRATER_NEW_NO_BUTTON"),
                                        nullptr);
        alert->addButtonWithTitle(foundation::localizedString("APPIRATER_NEW_YES_BUTTON"),
                                  [url](KVTCustomAlertView&) {
                                      if (url)
                                          ui::Application::sharedApplication().openURL(*url);
                                  });
        alert->showWithMaskType(kNewsAlertBlackMask);
    }
};

class BadgesAdapter final : public Flow::Badges {
  public:
    void clearApplicationBadge() override {
        ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    }
};

void showNetworkActivity(bool visible) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(visible);
}

class OfficialNoticesAdapter final : public NewsPorts::OfficialNotices {
  public:
    std::vector<std::shared_ptr<OfficialNew>>& officialNews() override {
        return OfficialNewsManager::sharedManager().officialNews();
    }
    void load(long page, NewsPorts::Done done, NewsPorts::Failure failed) override {
        showNetworkActivity(true);
        OfficialNewsManager::sharedManager().loadOfficialNewsWithPage(
            page,
            [done = std::move(done)] {
                showNetworkActivity(false);
                done();
            },
            [failed = std::move(failed)](const foundation::Error& error) {
                showNetworkActivity(false);
                failed(error);
            });
    }
    void save() override { OfficialNewsManager::sharedManager().save(); }
};

class BodyLinksAdapter final : public NoticeBodyLinks::Links {
  public:
    std::string pushContentsPrefix() override {
        return LRVPushDataManager::sharedHelper().getPushContentsUrlPrefix();
    }
    void setPushContentsURL(const std::string& url) override {
        LRVPushDataManager::sharedHelper().setPushContentsUrl(url);
    }
    std::optional<std::string> pushContentsPageName() override {
        return LRVPushDataManager::sharedHelper().getPageName();
    }
    void openOutside(const std::string& url) override {
        ui::Application::sharedApplication().openURL(url);
    }
};

class GuestAdapter final : public NewsPorts::Guest {
  public:
    bool isSNSUser() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    void signUp(const std::string& nickname, NewsPorts::Done done,
                NewsPorts::Failure failed) override {
        LRVAccountManager::signUpROMToSNSWithDisplayName(nickname, LRVFBManager::sharedManager(),
                                                         LRVTWManager::sharedManager(),
                                                         std::move(done), std::move(failed));
    }
    void openSession(bool facebook, NewsPorts::Done opened, NewsPorts::Done cancelled,
                     NewsPorts::Failure failed) override {
        if (facebook)
            LRVFBManager::sharedManager().openSessionIfNeededWithPublishPermission(
                false, std::move(opened), std::move(cancelled), std::move(failed));
        else
            LRVTWManager::sharedManager().openSessionIfNeededWithCompletion(
                std::move(opened), std::move(cancelled), std::move(failed));
    }
    void login(bool facebook, const std::optional<std::string>& nickname, NewsPorts::Done loggedIn,
               NewsPorts::Done signedUp, NewsPorts::Failure failed) override {
        if (facebook)
            LRVAccountManager::loginROMToSNSWithFacebookManager(
                LRVFBManager::sharedManager(), nickname, std::move(loggedIn), std::move(signedUp),
                std::move(failed));
        else
            LRVAccountManager::loginROMToSNSWithTwitterManager(
                LRVTWManager::sharedManager(), nickname, std::move(loggedIn), std::move(signedUp),
                std::move(failed));
    }
};

class PicturesAdapter final : public NewsPictures {
  public:
    Picture picture(const std::string& url, std::function<void(Picture)> loaded) override {
        return ImageCacheManager::sharedInstance().imageWithURL(
            url, nullptr, nullptr,
            [loaded = std::move(loaded)](ImageCacheManager::ImagePtr image,
                                         const std::optional<foundation::Error>& error) {
                if (loaded)
                    loaded(error ? nullptr : std::move(image));
            });
    }
};

}  // namespace

NewsPorts NewsPortAdapters::make() {
    NewsPorts ports;
    ports.news = std::make_shared<NewsAdapter>();
    ports.follows = std::make_shared<FollowsAdapter>();
    ports.wallpapers = std::make_shared<WallpapersAdapter>();
    ports.member = std::make_shared<MemberAdapter>();
    ports.overlay = std::make_shared<OverlayAdapter>();
    ports.badges = std::make_shared<BadgesAdapter>();
    ports.log = std::make_shared<SharedUsageLogPort<Flow::Log>>();
    ports.officialNotices = std::make_shared<OfficialNoticesAdapter>();
    ports.bodyLinks = std::make_shared<BodyLinksAdapter>();
    ports.guest = std::make_shared<GuestAdapter>();
    ports.pictures = std::make_shared<PicturesAdapter>();
    return ports;
}
