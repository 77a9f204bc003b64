/*
 * Connects the points feature to the application's shared managers through small adapters, which
 * make() builds and hands back as one set of ports. The member, usage log and configuration ports
 * come from SharedPorts, while the rest are made anew on each call. An adapter looks its manager
 * up when it is called, passes the arguments on and reshapes the answer where the port wants
 * another form. The products adapter is built on the member and system ports, so those two must be
 * filled before it.
 */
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
#include "app/service/MemberSession.h"
#include "app/service/SignedInMember.h"
#include "app/shell/SharedPorts.h"
#include "app/shell/UsageStamps.h"
#include "app/usage/LRVLogCelebrity.h"
#include "app/usage/LRVLogUserStatus.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/WebImageManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// The member's status lives in the usage log's status record.
class PointsVisitsAdapter final : public PointsPorts::Visits {
  public:
    explicit PointsVisitsAdapter(std::shared_ptr<SignedInMember> member)
        : member_(std::move(member)) {}

    // The timer is looked up just when the stayed time is wanted and a target is given; otherwise
    // memberStatus() gets a null timer but still receives the target. For target 42 without stayed
    // time, the result is that of memberStatus(nullptr, 42), unchanged.
    Json statusAttributes(std::optional<std::int64_t> target, bool withStayedTime) override {
        const LRVLogTimer* timer = nullptr;
        // Declared outside the block because timer is a bare pointer got from this record: the
        // shared pointer keeps the record alive until memberStatus() has read the timer.
        std::shared_ptr<LRVLogCelebrity> celebrity;
        if (withStayedTime && target) {
            celebrity = LRVLogUserStatus::sharedObject().logCelebrityWithUserIdentifier(*target);
            timer = celebrity ? celebrity->logTimer().get() : nullptr;
        }
        Json attributes = UsageStamps::memberStatus(timer, target);
        // A caller that asked for the stayed time finds the key even when there was no target,
        // record or timer; an empty string then stands for no time.
        if (withStayedTime && !attributes.contains("stayed_time"))
            attributes["stayed_time"] = "";
        return attributes;
    }
    void celebrityShown(std::int64_t identifier) override {
        LRVLogUserStatus::sharedObject().logCelebrityWithUserIdentifier(identifier);
    }
    // An identifier that the metadata does not know as a seller gives no attributes and leaves the
    // usage log untouched. For a seller, missing numbers become 0 and a missing source address
    // becomes an empty string, so the keys do not vary from one answer to the next.
    std::optional<Json> sellerAttributes(std::int64_t seller) override {
        if (!LRVApplicationMetadata::isSellerUserID(Json(seller)))
            return std::nullopt;
        LRVLogUserStatus& status = LRVLogUserStatus::sharedObject();
        // Has to stay ahead of the reads below, which use the same status object: whatever the
        // logging changes there is then part of the data.
        status.logCelebrityWithUserIdentifier(seller);
        auto fan = status.firstFanCelebrity();
        Json data = Json::object();
        data["user_id"] = member_->identifier().value_or(0);
        data["target_id"] = seller;
        data["grid_source"] = status.gridSourceCelebrityIdentifier().value_or(0);
        data["user_source"] = status.userSourceCelebrityIdentifier();
        data["user_source_url"] = status.userSourceURL().value_or("");
        data["fan_type"] = status.statusFanType();
        data["fan_user"] = fan ? fan->celebrityIdentifier() : 0;
        return data;
    }

  private:
    std::shared_ptr<SignedInMember> member_;
};

class PointsSystemAdapter final : public PointsPorts::System {
  public:
    bool openURL(const std::string& url) override {
        return ui::Application::sharedApplication().openURL(url);
    }
    bool canOpenURL(const std::string& url) override {
        return ui::Application::sharedApplication().canOpenURL(url);
    }
    std::shared_ptr<ui::ViewController> rootScreen() override {
        auto window = ui::Application::sharedApplication().keyWindow();
        return window ? window->rootViewController() : nullptr;
    }
    // The indicator keeps a count, so each call needs one matching activityEnded(), after a
    // failure as well as after a success.
    void activityBegan() override {
        net::NetworkActivityIndicator::shared().incrementActivityCount();
    }
    void activityEnded() override {
        net::NetworkActivityIndicator::shared().decrementActivityCount();
    }
    // The device's facts are kept in the account record, whoever is signed in: the member
    // port has none of them.
    std::string deviceUUID() override { return device().deviceUUID(); }
    std::string deviceLanguageCode() override { return device().deviceLanguageCode(); }

  private:
    static LRVUserAccount& device() { return LRVAccountManager::currentAccount(); }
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
    // The fetched data is not passed on: done takes no arguments, and wallpapers() reads from the
    // manager. done is called without a test, so it must not be empty, as an empty std::function
    // throws when called.
    void fetch(std::function<void()> done, PointsPorts::Failed failed) override {
        IncentiveWallpaperManager::getIncentiveWallpaperWithComplete(
            [done](const std::optional<Json>&) { done(); }, std::move(failed));
    }
};

class PointsProductsAdapter final : public PointsPorts::Products {
  public:
    PointsProductsAdapter(std::shared_ptr<SignedInMember> member,
                          std::shared_ptr<PointsPorts::System> device)
        : member_(std::move(member)), device_(std::move(device)) {}

    void reload(const std::shared_ptr<LRVHookProductList>& list, std::function<void()> done,
                PointsPorts::Failed failed) override {
        LRVShopManager::reloadProductList(list, shopper(), std::move(done), std::move(failed));
    }
    void subscribe(const Product& product, std::function<void()> done,
                   PointsPorts::Failed failed) override {
        // Captured as a plain number, so the callback need not keep the product for it. A null
        // product gives 0.
        const std::int64_t seller = product ? product->sellerSNSIdentifier() : 0;
        LRVShopManager::subscribeToHookProduct(
            product, shopper(),
            [seller, done = std::move(done)] {
                // Set before done runs, so that code called from done already finds the new
                // source. After a subscription to a product of seller 42 the status is given 42; a
                // failed request does not touch it here.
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

    // The session is fetched once and serves both the token and the session field, so the two
    // belong to the same sign-in even if the member changes during the purchase. A missing token
    // becomes an empty string. filterBought looks the incentive manager up when it runs, not when
    // the buyer is made.
    LRVRewardTransactionManager::Buyer buyer() override {
        auto session = member_->session();
        return {.token = session->token().value_or(""),
                .uuid = device_->deviceUUID(),
                .filterBought = [] { IncentiveDataManager::sharedManager().repairIncentive(); },
                .session = session};
    }

  private:
    // Built anew for each request from a single session, so that token, identifier and membership
    // cannot come from two sign-ins. isROMUser is the reverse of isMember().
    LRVShopManager::Shopper shopper() const {
        auto session = member_->session();
        return {.token = session->token().value_or(""),
                .identifier = session->identifier(),
                .language = device_->deviceLanguageCode(),
                .isROMUser = !session->isMember(),
                .session = session};
    }

    std::shared_ptr<SignedInMember> member_;
    std::shared_ptr<PointsPorts::System> device_;
};

// Pictures by address: the kept ones of the image cache, and those shown in a view.
class PointsPicturesAdapter final : public PointsPorts::Images, public PointsPorts::Pictures {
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
    // The view's address serves as a key and is not dereferenced here. Together with the 0 it
    // names the load, and cancel() has to build the same pair to reach it.
    void load(const void* view, const std::string& url, Loaded done) override {
        net::WebImageManager::sharedManager().loadImage(
            net::WebImageTarget{view, 0}, url, net::WebImageNoOptions, nullptr,
            [done = std::move(done)](const net::ImagePtr& image,
                                     const std::optional<foundation::Error>&,
                                     net::WebImageCacheType, const std::string&) {
                // The error is not passed on: without an image done is not called, so a caller
                // must not wait for done to learn that a load has ended.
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

}  // namespace

PointsPorts PointsPortAdapters::make() {
    PointsPorts ports;
    ports.member = SharedPorts::member();
    ports.usageLog = SharedPorts::usageLog();
    ports.configuration = SharedPorts::configuration();
    ports.visits = std::make_shared<PointsVisitsAdapter>(ports.member);
    ports.system = std::make_shared<PointsSystemAdapter>();
    ports.wallpapers = std::make_shared<PointsWallpapersAdapter>();
    // Copies both pointers now, so member and system have to be set by this point; a null one
    // would be dereferenced at the first purchase.
    ports.products = std::make_shared<PointsProductsAdapter>(ports.member, ports.system);
    // One object stands behind both picture ports, and the two shared pointers own it together.
    auto pictures = std::make_shared<PointsPicturesAdapter>();
    ports.images = pictures;
    ports.pictures = pictures;
    ports.albums = std::make_shared<PointsAlbumsAdapter>();
    return ports;
}
