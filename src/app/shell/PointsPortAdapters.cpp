#include "app/shell/PointsPortAdapters.h"

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/LRVShopManager.h"
#include "app/points/PointsPorts.h"
#include "app/service/ImageCacheManager.h"
#include "app/service/IncentiveDataManager.h"
#include "app/service/IncentiveWallpaperManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVAlbumLibraryManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/LRVUserAccount.h"
#include "app/shell/UsageStamps.h"
#include "app/uikit/Rovinel.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

class PointsMemberAdapter final : public PointsPorts::Member {
  public:
    bool isSNSUser() override { return LRVAccountManager::currentAccount().isSNSUser(); }
    bool isROMUser() override { return LRVAccountManager::currentAccount().isROMUser(); }
    std::int64_t SNSIdentifier() override {
        return LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
    }
    std::string SNSToken() override {
        return LRVAccountManager::currentAccount().SNSToken().value_or("");
    }
    std::string deviceUUID() override { return LRVAccountManager::currentAccount().deviceUUID(); }
    std::string deviceLanguageCode() override {
        return LRVAccountManager::currentAccount().deviceLanguageCode();
    }
};

class PointsLogAdapter final : public PointsPorts::Log {
  public:
    void stamp(UsageEvent event, const Json& attributes) override {
        UsageStamps::stamp(event, attributes);
    }
    Json sellerStatusAttributes(std::optional<std::int64_t> target) override {
        if (target)
            LRVLogUserStatus::sharedObject().logCelebrityWithUserIdentifier(*target);
        return UsageStamps::memberStatus(nullptr, target);
    }
    void stampSeller(UsageEvent event, std::int64_t seller) override {
        if (!LRVApplicationMetadata::isSellerUserID(Json(seller)))
            return;
        LRVLogUserStatus& status = LRVLogUserStatus::sharedObject();
        status.logCelebrityWithUserIdentifier(seller);
        auto fan = status.firstFanCelebrity();
        Json data = Json::object();
        data["user_id"] = LRVAccountManager::currentAccount().SNSIdentifier().value_or(0);
        data["target_id"] = seller;
        data["grid_source"] = status.gridSourceCelebrityIdentifier().value_or(0);
        data["user_source"] = status.userSourceCelebrityIdentifier();
        data["user_source_url"] = status.userSourceURL().value_or("");
        data["fan_type"] = status.statusFanType();
        data["fan_user"] = fan ? fan->celebrityIdentifier() : 0;
        UsageStamps::stamp(event, data);
    }
};

class PointsSystemAdapter final : public PointsPorts::System {
  public:
    bool openURL(const std::string& url) override {
        return ui::Application::sharedApplication().openURL(url);
    }
    bool canOpenURL(const std::string& url) override {
        return ui::Application::sharedApplication().canOpenURL(url);
    }
    std::string storePageURL() override {
        return foundation::Config::shared().string("shop.storePageURL", Rovinel::storeURL());
    }
    std::shared_ptr<ui::ViewController> rootScreen() override {
        auto window = ui::Application::sharedApplication().keyWindow();
        return window ? window->rootViewController() : nullptr;
    }
};

class PointsWallpapersAdapter final : public PointsPorts::Wallpapers {
  public:
    std::optional<Json> wallpapers(long wgIdentifier, bool completedOnly) override {
        auto& manager = IncentiveWallpaperManager::sharedManager();
        return completedOnly ? manager.getWallpaperDataOnlyCompleteWithWGidentifier(wgIdentifier)
                             : manager.getWallpaperDataWithWGidentifier(wgIdentifier);
    }
    std::optional<std::string> groupTitle(long wgIdentifier) override {
        return IncentiveWallpaperManager::sharedManager().getWGdisplayTitleWithWGidentifier(
            wgIdentifier);
    }
    std::optional<std::string> groupDescription(long wgIdentifier) override {
        return IncentiveWallpaperManager::sharedManager().getWGdescriptionWithWGidentifier(
            wgIdentifier);
    }
    std::optional<std::string> wallpaperDescription(long wgIdentifier, long wIdentifier) override {
        return IncentiveWallpaperManager::sharedManager().getWdescriptionWithWGidentifier(
            wgIdentifier, wIdentifier);
    }
    void clearBadge(long wgIdentifier) override {
        IncentiveWallpaperManager::sharedManager().setBadgeCountToZeroWithWGidentifier(
            wgIdentifier);
    }
    void fetch(std::function<void()> done, PointsPorts::Failed failed) override {
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [done](const std::optional<Json>&) { done(); }, std::move(failed));
    }
};

class PointsProductsAdapter final : public PointsPorts::Products {
  public:
    void reload(const std::shared_ptr<LRVHookProductList>& list, std::function<void()> done,
                PointsPorts::Failed failed) override {
        LRVShopManager::reloadProductList(list, shopper(), std::move(done), std::move(failed));
    }
    void subscribe(const Product& product, std::function<void()> done,
                   PointsPorts::Failed failed) override {
        const std::int64_t seller = product ? product->sellerSNSIdentifier() : 0;
        LRVShopManager::subscribeToHookProduct(
            product, shopper(),
            [seller, done = std::move(done)] {
                LRVLogUserStatus::sharedObject().setGridSourceCelebrityIdentifier(seller);
                if (done)
                    done();
            },
            std::move(failed));
    }
    void requestEmailToken(const Product& product,
                           std::function<void(const std::string& tokenEmail)> done,
                           PointsPorts::Failed failed) override {
        LRVShopManager::requestEmailTransactionTokenViaProduct(product, shopper(), std::move(done),
                                                               std::move(failed));
    }

    LRVRewardTransactionManager::Buyer buyer() override {
        auto& account = LRVAccountManager::currentAccount();
        return {.token = account.SNSToken().value_or(""),
                .uuid = account.deviceUUID(),
                .filterBought = [] { IncentiveDataManager::sharedManager().repairIncentive(); }};
    }

  private:
    static LRVShopManager::Shopper shopper() {
        auto& account = LRVAccountManager::currentAccount();
        return {.token = account.SNSToken().value_or(""),
                .identifier = account.SNSIdentifier(),
                .language = account.deviceLanguageCode(),
                .isROMUser = account.isROMUser()};
    }
};

class PointsImagesAdapter final : public PointsPorts::Images {
  public:
    ImagePtr image(
        const std::optional<std::string>& url,
        std::function<void(ImagePtr image, const std::optional<foundation::Error>& error)> done)
        override {
        return ImageCacheManager::sharedInstance().imageWithURL(url, std::move(done));
    }
    ImagePtr imageWithProgress(
        const std::optional<std::string>& url, std::function<void(double fraction)> progress,
        std::function<void(ImagePtr image, const std::optional<foundation::Error>& error)> done)
        override {
        return ImageCacheManager::sharedInstance().imageWithURL(url, nullptr, std::move(progress),
                                                                std::move(done));
    }
};

class PointsPicturesAdapter final : public PointsPorts::Pictures {
  public:
    void load(const void* view, const std::string& url, Loaded done) override {
        net::WebImageManager::sharedManager().loadImage(
            net::WebImageTarget{view, 0}, url, net::WebImageNoOptions, nullptr,
            [done = std::move(done)](const net::ImagePtr& image,
                                     const std::optional<foundation::Error>&,
                                     net::WebImageCacheType, const std::string&) {
                if (image)
                    done(image);
            });
    }
    void cancel(const void* view) override {
        net::WebImageManager::sharedManager().cancelCurrentImageLoad(net::WebImageTarget{view, 0});
    }
};

class PointsAlbumsAdapter final : public PointsPorts::Albums {
  public:
    void setDelegate(const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) override {
        LRVAlbumLibraryManager::sharedManager().setDelegate(delegate);
    }
    std::shared_ptr<LRVAlbumLibraryManagerDelegate> delegate() override {
        return LRVAlbumLibraryManager::sharedManager().delegate();
    }
    void saveImage(const graphics::Image& image) override {
        LRVAlbumLibraryManager::sharedManager().saveImage(image);
    }
};

class PointsActivityAdapter final : public PointsPorts::Activity {
  public:
    void began() override { net::NetworkActivityIndicator::shared().incrementActivityCount(); }
    void ended() override { net::NetworkActivityIndicator::shared().decrementActivityCount(); }
};

}  // namespace

PointsPorts PointsPortAdapters::make() {
    PointsPorts ports;
    ports.member = std::make_shared<PointsMemberAdapter>();
    ports.log = std::make_shared<PointsLogAdapter>();
    ports.system = std::make_shared<PointsSystemAdapter>();
    ports.wallpapers = std::make_shared<PointsWallpapersAdapter>();
    ports.products = std::make_shared<PointsProductsAdapter>();
    ports.images = std::make_shared<PointsImagesAdapter>();
    ports.pictures = std::make_shared<PointsPicturesAdapter>();
    ports.albums = std::make_shared<PointsAlbumsAdapter>();
    ports.activity = std::make_shared<PointsActivityAdapter>();
    return ports;
}
