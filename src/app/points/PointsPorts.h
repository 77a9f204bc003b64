#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/points/RewardBuyer.h"
#include "app/usage/UsageEvent.h"
#include "platform/foundation/JsonFwd.h"

namespace foundation {
struct Error;
}
namespace graphics {
class Image;
}
namespace ui {
class ViewController;
}
class ConfigurationPort;
class LRVAlbumLibraryManagerDelegate;
class LRVHookProduct;
class LRVHookProductList;
class SignedInMember;
class UsageLogPort;

// What the points screens reach outside the feature, wired once by the shell.
struct PointsPorts {
    // The member's tracked status with the users whose pages they visit (celebrities, shop
    // sellers), which the usage stamps about those users carry.
    class Visits {
      public:
        virtual ~Visits() = default;
        // The member's status with `target` as the target (0 without one); `withStayedTime`
        // adds the time spent on the target's page.
        virtual Json statusAttributes(std::optional<std::int64_t> target, bool withStayedTime) = 0;
        // The visit of a celebrity's page starts its timer.
        virtual void celebrityShown(std::int64_t identifier) = 0;
        // What the stamps of the shop's questionnaire and mail screens carry about the shop
        // seller `seller`: the member, the seller and the member's tracking status with that
        // seller (whose record is made when missing). None for anyone but a seller.
        virtual std::optional<Json> sellerAttributes(std::int64_t seller) = 0;
    };

    // The application, its settings and the device it runs on.
    class System {
      public:
        virtual ~System() = default;
        // False where nothing can open it.
        virtual bool openURL(const std::string& url) = 0;
        virtual bool canOpenURL(const std::string& url) = 0;
        // The screen at the root of the key window, which presents over everything.
        virtual std::shared_ptr<ui::ViewController> rootScreen() = 0;
        // The status bar's sign of network work, counted.
        virtual void activityBegan() = 0;
        virtual void activityEnded() = 0;
        // What the service knows this device by, and the language it asks for.
        virtual std::string deviceUUID() = 0;
        virtual std::string deviceLanguageCode() = 0;
    };

    using Failed = std::function<void(const foundation::Error& error)>;

    // The reward wallpapers of the groups the member may unlock.
    class Wallpapers {
      public:
        virtual ~Wallpapers() = default;
        // The group's wallpapers (only the unlocked ones with `completedOnly`).
        virtual std::optional<Json> wallpapers(long wgIdentifier, bool completedOnly) = 0;
        virtual std::optional<std::string> groupTitle(long wgIdentifier) = 0;
        virtual std::optional<std::string> groupDescription(long wgIdentifier) = 0;
        // How a locked wallpaper is unlocked.
        virtual std::optional<std::string> wallpaperDescription(long wgIdentifier,
                                                                long wIdentifier) = 0;
        virtual void clearBadge(long wgIdentifier) = 0;
        // The member's groups from the service again; exactly one handler runs.
        virtual void fetch(std::function<void()> done, Failed failed) = 0;
    };

    // The shop's products, asked for as the signed-in member: a seller's list loaded again, a
    // subscription to a product, the address a product's mail goes to.
    class Products {
      public:
        using Product = std::shared_ptr<LRVHookProduct>;
        virtual ~Products() = default;
        virtual void reload(const std::shared_ptr<LRVHookProductList>& list,
                            std::function<void()> done, Failed failed) = 0;
        // A subscription makes the product's seller the member's source of the shop.
        virtual void subscribe(const Product& product, std::function<void()> done,
                               Failed failed) = 0;
        virtual void requestEmailToken(const Product& product,
                                       std::function<void(const std::string& tokenEmail)> done,
                                       Failed failed) = 0;
        // The member points are spent as; a bought filter has the incentives read again.
        virtual RewardBuyer buyer() = 0;
    };

    // Pictures by address, kept once loaded.
    class Images {
      public:
        using ImagePtr = std::shared_ptr<const graphics::Image>;
        virtual ~Images() = default;
        // The kept picture at once, else none and `done` later with the picture or why not.
        virtual ImagePtr image(
            const std::optional<std::string>& url,
            std::function<void(ImagePtr image, const std::optional<foundation::Error>& error)>
                done) = 0;
        // As `image`, with the fraction of the download on the way.
        virtual ImagePtr imageWithProgress(
            const std::optional<std::string>& url, std::function<void(double fraction)> progress,
            std::function<void(ImagePtr image, const std::optional<foundation::Error>& error)>
                done) = 0;
    };

    // Pictures from the network shown in a view (an image view's or a button's); a later load or a
    // cancel for the same view replaces the one before.
    class Pictures {
      public:
        using Loaded = std::function<void(const std::shared_ptr<const graphics::Image>& image)>;
        virtual ~Pictures() = default;
        // `done` only with a picture.
        virtual void load(const void* view, const std::string& url, Loaded done) = 0;
        virtual void cancel(const void* view) = 0;
    };

    // The photo album a picture is saved to; its answers go to one delegate.
    class Albums {
      public:
        virtual ~Albums() = default;
        virtual void setDelegate(
            const std::shared_ptr<LRVAlbumLibraryManagerDelegate>& delegate) = 0;
        virtual std::shared_ptr<LRVAlbumLibraryManagerDelegate> delegate() = 0;
        virtual void saveImage(const graphics::Image& image) = 0;
    };

    std::shared_ptr<SignedInMember> member;
    std::shared_ptr<UsageLogPort> usageLog;
    std::shared_ptr<ConfigurationPort> configuration;
    std::shared_ptr<Visits> visits;
    std::shared_ptr<System> system;
    std::shared_ptr<Wallpapers> wallpapers;
    std::shared_ptr<Products> products;
    std::shared_ptr<Images> images;
    std::shared_ptr<Pictures> pictures;
    std::shared_ptr<Albums> albums;

    // The stamp `event` about the shop seller `seller` (nothing about anyone else).
    void stampSeller(UsageEvent event, std::int64_t seller) const;
};
