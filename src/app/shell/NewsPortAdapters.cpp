/*
 * Supplies the news screens with everything they need from outside, by wrapping application-wide
 * managers in small adapters and gathering them into one NewsPorts value. The adapters hold no
 * data of their own: each call goes to a shared manager, so separately made sets of ports still
 * see the same news, settings and pictures. Most calls pass straight through, while some add a
 * step, such as showing network activity during a load or dropping a result the news does not use.
 * The member, overlay, log and relations are taken from the shared ports.
 */
#include "app/shell/NewsPortAdapters.h"

#include "app/news/FollowerNotificationManager.h"
#include "app/news/NewsPorts.h"
#include "app/news/NotificationDataManager.h"
#include "app/news/OfficialNewsManager.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/service/SignedInMember.h"
#include "app/shell/SharedPorts.h"
#include "app/social/LRVFBManager.h"
#include "app/social/LRVTWManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVPushDataManager.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/ui/Application.h"

namespace {

using Flow = NotificationFlow;

// The custom alert over a black mask.
constexpr unsigned long kNewsAlertBlackMask = 1;

// Every segment other than kOwnNews selects the followers' manager; an unknown number is not
// rejected.
NewsListManager& newsManager(long segment) {
    if (segment == Flow::kOwnNews)
        return NotificationDataManager::sharedManager();
    return FollowerNotificationManager::sharedManager();
}

// Loading and reading go to the manager of one segment, while observers are attached to both, so a
// screen is told of changes in either list whichever one it shows.
class NewsListsAdapter final : public Flow::News {
  public:
    std::shared_ptr<Flow::Notifications> managedNews(long segment) override {
        return newsManager(segment).managedData();
    }
    void load(long segment, std::function<void()> done,
              std::function<void(const foundation::Error&)> failed) override {
        newsManager(segment).loadNotificationCompleteHandler(std::move(done), std::move(failed));
    }
    // Saves the member's own news only; the followers' list is not written here.
    void saveArchive() override { NotificationDataManager::sharedManager().saveArchive(); }
    void addObserver(const std::shared_ptr<CommonDataManagerObserver>& observer) override {
        NotificationDataManager::sharedManager().addObserver(observer);
        FollowerNotificationManager::sharedManager().addObserver(observer);
    }
    // Must undo both registrations made in addObserver. The raw pointer serves to identify the
    // observer, so one can be removed without a shared pointer at hand.
    void removeObserver(const CommonDataManagerObserver* observer) override {
        NotificationDataManager::sharedManager().removeObserver(observer);
        FollowerNotificationManager::sharedManager().removeObserver(observer);
    }
};

class NewsWallpapersAdapter final : public Flow::Wallpapers {
  public:
    void fetch(std::function<void()> done,
               std::function<void(const foundation::Error&)> failed) override {
        // The fetched JSON is dropped, and the caller learns just that the fetch ended. `done` is
        // called unchecked, so it must not be empty.
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [done](const std::optional<Json>&) { done(); }, std::move(failed));
    }
};

// The application around the news: its icon's badge, the questionnaire its settings hold,
// the push contents and the pages it opens outside.
class NewsApplicationAdapter final : public Flow::Badges,
                                     public Flow::Questionnaire,
                                     public NoticeBodyLinks::Links {
  public:
    void clearApplicationBadge() override {
        ui::Application::sharedApplication().setApplicationIconBadgeNumber(0);
    }

    // Gathers the facts anew at each call, so a sign-in or a changed setting shows in the next
    // answer. Whether to ask is not decided here; the caller weighs the facts.
    Facts facts() override {
        auto& settings = LRVApplicationMetadata::sharedInstance().userDefaults();
        const auto member = SharedPorts::member();
        Facts facts;
        facts.visible = settings.questantIsVisible();
        facts.member = member->isMember();
        facts.celebrity = LRVApplicationMetadata::isCelebrityID(member->identity());
        // The account keeps the device's language; the shared member does not tell it.
        facts.languageCode = LRVAccountManager::currentAccount().deviceLanguageCode();
        facts.message = settings.questantDialogMassage();
        facts.url = settings.questantURLForSNS();
        return facts;
    }
    // The cancel button has no handler. The other one captures the URL by value, because the
    // button is pressed after this function has returned and the reference would no longer be
    // valid; without a URL it opens nothing.
    void invite(const std::optional<std::string>& message,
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
    // Stores the questionnaire as no longer visible, in the same settings that facts() reads. The
    // caller has to call this itself, as invite() does not.
    void shown() override {
        LRVApplicationMetadata::sharedInstance().userDefaults().setBool(false, "questantIsVisible");
    }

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

// Sets one indicator shared by the whole application, so each call with true needs a matching call
// with false on every ending.
void showNetworkActivity(bool visible) {
    net::NetworkActivityIndicator::shared().setNetworkActivityIndicatorVisible(visible);
}

class NewsOfficialNoticesAdapter final : public NewsPorts::OfficialNotices {
  public:
    // Returns the manager's own list by reference, not a copy: changes made through it alter what
    // save() and other users of the manager see.
    std::vector<std::shared_ptr<OfficialNew>>& officialNews() override {
        return OfficialNewsManager::sharedManager().officialNews();
    }
    void load(long page, NewsPorts::Done done, NewsPorts::Failure failed) override {
        // Switched on before the request starts, so that an ending that comes at once still
        // switches it off last.
        showNetworkActivity(true);
        OfficialNewsManager::sharedManager().loadOfficialNewsWithPage(
            page,
            [done = std::move(done)] {
                // The indicator goes off before the callback runs. If the callback loads the next
                // page, that load switches it on again, and the reverse order would hide it during
                // that load.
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

class NewsGuestAdapter final : public NewsPorts::Guest {
  public:
    // Both network managers are passed whatever the guest used before; the choice between them is
    // left to the account manager.
    void signUp(const std::string& nickname, NewsPorts::Done done,
                NewsPorts::Failure failed) override {
        LRVAccountManager::signUpROMToSNSWithDisplayName(nickname, LRVFBManager::sharedManager(),
                                                         LRVTWManager::sharedManager(),
                                                         std::move(done), std::move(failed));
    }
    // True selects Facebook, false Twitter. Facebook is asked without the publish permission, and
    // a session is opened only if needed.
    void openSession(bool facebook, NewsPorts::Done opened, NewsPorts::Done cancelled,
                     NewsPorts::Failure failed) override {
        if (facebook)
            LRVFBManager::sharedManager().openSessionIfNeededWithPublishPermission(
                false, std::move(opened), std::move(cancelled), std::move(failed));
        else
            LRVTWManager::sharedManager().openSessionIfNeededWithCompletion(
                std::move(opened), std::move(cancelled), std::move(failed));
    }
    // Success has two separate endings, so the caller can tell a guest who logged in to an
    // existing account from one who was newly signed up. The flag should name the same network as
    // in openSession, because the login works with that network's manager.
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

class NewsPicturesAdapter final : public NewsPictures {
  public:
    // A picture can reach the caller in two ways: as the value returned at once, or later through
    // `loaded`. An error is not passed on but turned into a null picture, so `loaded` must accept
    // null. An empty `loaded` is allowed and skipped.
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
    ports.news = std::make_shared<NewsListsAdapter>();
    ports.wallpapers = std::make_shared<NewsWallpapersAdapter>();
    // One object stands behind three ports. The pointers share its ownership, so it lives until
    // the last of them is released.
    auto application = std::make_shared<NewsApplicationAdapter>();
    ports.questionnaire = application;
    ports.badges = application;
    ports.bodyLinks = application;
    ports.officialNotices = std::make_shared<NewsOfficialNoticesAdapter>();
    ports.guest = std::make_shared<NewsGuestAdapter>();
    ports.pictures = std::make_shared<NewsPicturesAdapter>();
    // These four come from the shared ports instead of being made here, so the news uses the same
    // member, overlay, log and relations as other users of those ports.
    ports.member = SharedPorts::member();
    ports.overlay = SharedPorts::overlay();
    ports.log = SharedPorts::usageLog();
    ports.relations = SharedPorts::relations();
    return ports;
}
