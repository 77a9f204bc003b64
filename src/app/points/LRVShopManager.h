#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"

class LRVHookProduct;
class LRVHookProductList;
class MemberSession;

// The shop notifications. Their user info holds, under kLRVShopUserInfoKeyProduct, the
// products-table key of the product (LRVShopManager::productOfNotification reads it).
inline constexpr const char* kLRVShopDidAddHookProductNotification =
    "LRVShopDidAddHookProductNotification";
inline constexpr const char* kLRVShopDidUpdateHookProductNotification =
    "LRVShopDidUpdateHookProductNotification";
inline constexpr const char* kLRVShopDidDeleteHookProductNotification =
    "LRVShopDidDeleteHookProductNotification";
inline constexpr const char* kLRVShopDidReloadHookProductsNotification =
    "LRVShopDidReloadHookProductsNotification";
inline constexpr const char* kLRVShopUserInfoKeyProduct = "LRVShopUserInfoKeyProduct";

// The shop's client and store: loads sellers' products page by page, announces additions,
// changes and removals, keeps every known product in one archive, subscribes the member
// to questionnaire products and asks for the e-mail token address. Each request is the
// member's its caller names. Main thread only.
class LRVShopManager : public foundation::Coding {
  public:
    using Product = std::shared_ptr<LRVHookProduct>;
    using Completion = std::function<void()>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using TokenCompletion = std::function<void(const std::string& tokenEmail)>;

    // The member a request is sent as.
    struct Shopper {
        // The token of `session`.
        std::string token;
        std::optional<std::int64_t> identifier;
        std::string language;
        // A device-only user's lists are asked for without a token.
        bool isROMUser = false;
        // The sign-in the request is made in: the point balance a list answer carries is the
        // member's only while it is still the current one. None: kept whenever it comes.
        std::shared_ptr<const MemberSession> session{};
    };

    LRVShopManager() = default;

    // Read from the archive on first use; an archive that is missing or cannot be read
    // gives an empty manager.
    static LRVShopManager& sharedInstance();
    static std::filesystem::path archivePath();

    // nullptr for a seller identifier that is not positive.
    static std::shared_ptr<LRVHookProductList> productListForSellerSNSIdentifier(
        std::int64_t sellerSNSIdentifier);
    static void reloadProductList(const std::shared_ptr<LRVHookProductList>& list,
                                  const Shopper& shopper, Completion completion, Failure failure);
    static void markProductsAsViewed(const std::vector<Product>& products);
    static void subscribeToHookProduct(const Product& product, const Shopper& shopper,
                                       Completion completion, Failure failure);
    static void requestEmailTransactionTokenViaProduct(const Product& product,
                                                       const Shopper& shopper,
                                                       TokenCompletion completion, Failure failure);
    // The product a shop notification names.
    static Product productOfNotification(const nlohmann::json& userInfo);

    bool saveArchive();
    const std::set<Product>& allCachedProducts() const { return allCachedProducts_; }
    const std::map<std::int64_t, std::weak_ptr<LRVHookProductList>>& allProductLists() const {
        return allProductLists_;
    }

    void continueReloadingProductsWithSellerSNSIdentifier(std::int64_t seller, int nextPageIndex,
                                                          std::shared_ptr<std::set<Product>> listed,
                                                          const Shopper& shopper,
                                                          Completion completion, Failure failure);
    static void updateRewardPointWithJSONResponce(const nlohmann::json& answer);
    // False (after failure) when the answer holds no product list.
    bool updateProductsWithJSONResponse(const nlohmann::json& answer, std::int64_t seller,
                                        std::set<Product>& listed, const Failure& failure);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // The manager the archive file holds, else a new empty one.
    static std::shared_ptr<LRVShopManager> loadArchive();

  private:
    void finishReloading(std::int64_t seller, const std::set<Product>& listed,
                         const Completion& completion);

    std::set<Product> allCachedProducts_;
    std::map<std::int64_t, std::weak_ptr<LRVHookProductList>> allProductLists_;
};
