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

#include "platform/foundation/Coding.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/WeakSet.h"

namespace graphics {
class Image;
}

class LRVHookProduct;

// Told when a product's metadata or its subscribers change.
class LRVHookProductObserver {
  public:
    virtual ~LRVHookProductObserver() = default;
    virtual void hookProductDidUpdateSubscribedUsers(LRVHookProduct& product) = 0;
    virtual void hookProductDidUpdateMetadata(LRVHookProduct& product) = 0;
};

// A seller's product that members apply for (or buy) with points. One object per product
// and seller for the whole process, kept in the products table and updated in place by
// every later list answer, so that all lists and screens share it. Main thread only.
class LRVHookProduct : public foundation::Coding,
                       public std::enable_shared_from_this<LRVHookProduct> {
  public:
    using Json = nlohmann::json;
    using ImagePtr = std::shared_ptr<const graphics::Image>;
    using ProductsTable = std::map<std::string, std::shared_ptr<LRVHookProduct>>;
    using ImageCompletion = std::function<void(ImagePtr image, const std::string& requestID)>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using Handler = std::function<void()>;

    // For the archive reader and for callers that only carry the two identifiers.
    LRVHookProduct() = default;
    LRVHookProduct(std::string productID, std::int64_t sellerSNSIdentifier)
        : productID_(std::move(productID)), sellerSNSIdentifier_(sellerSNSIdentifier) {}

    // nullptr when the identifier is not a non-blank text, the seller is not a positive
    // number, or the JSON is of a type that is not accepted.
    static std::shared_ptr<LRVHookProduct> initWithProductID(const Json& productID,
                                                             const Json& sellerSNSIdentifier,
                                                             const Json& JSONResponse);
    // Finds the product in the table and updates it, or creates and caches it. The flags
    // (when given) are first cleared; `isProductDeleted` is never set.
    static std::shared_ptr<LRVHookProduct> productWithID(const Json& productID,
                                                         const Json& sellerSNSIdentifier,
                                                         const Json& fromJSONResponse,
                                                         bool* isNewProduct = nullptr,
                                                         bool* isProductChanged = nullptr,
                                                         bool* isProductDeleted = nullptr);
    static std::shared_ptr<LRVHookProduct> cachedProductWithID(const Json& productID,
                                                               const Json& sellerSNSIdentifier);
    static void cacheProducts(const std::vector<std::shared_ptr<LRVHookProduct>>& products);
    static ProductsTable& sharedProductsTable();
    static std::string productsTableKeyWithProductID(const std::string& productID,
                                                     std::int64_t sellerSNSIdentifier);

    static bool isProductTypeRewardPurchase(int type) {
        return type == 2 || type == 4 || type == 6;
    }
    static bool isProductTypeRewardSubscribe(int type) {
        return type == 1 || type == 3 || type == 5;
    }

    // Same product and seller (identity when either is missing).
    bool isEqual(const LRVHookProduct& other) const;
    std::size_t hash() const;

    // True when anything changed; observers are then told.
    bool updateWithJSONResponse(const Json& JSONResponse);
    // The state answer of a reward check; a status of 2 only raises the shortage flag.
    void changeStatusWithJSON(const Json& JSON);
    bool setUserSubscribedIfNeeded(std::int64_t memberIdentifier);
    bool setViewedByUserIfNeeded();
    void addObserver(const std::shared_ptr<LRVHookProductObserver>& observer);
    void removeObserver(const std::shared_ptr<LRVHookProductObserver>& observer);

    ImagePtr cachedThumbnailImage() const;
    ImagePtr cachedDisplayImage() const;
    // The answer arrives on a later turn of the main queue; the returned request id lets
    // a reused cell ignore it.
    std::string loadThumbnailImageWithCompletion(ImageCompletion completion, Failure failure);
    std::string loadDisplayImageWithCompletion(ImageCompletion completion, Failure failure);

    // Which road an application takes; exactly one handler (when given) or failure.
    void checkRewardItemWithStartPurchaseHandler(Handler startPurchaseHandler,
                                                 Handler needsSNSAccountHandler,
                                                 Handler needsMailAddressHandler,
                                                 Handler notRewardProductHandler, Failure failure);

    bool isHookProduct() const { return productType_ == 0; }
    bool isProductTypeRewardPurchase() const { return isProductTypeRewardPurchase(productType_); }
    bool isProductTypeRewardSubscribe() const { return isProductTypeRewardSubscribe(productType_); }
    bool isRewardFilterPurchaseProductType() const { return productType_ == 6; }
    bool isProductTypeRewardPurchaseAndCanPurchase() const {
        return isProductTypeRewardPurchase() && purchaseStatus_ == 0;
    }
    bool isNeedEmailAccount() const { return requireEmailStatus_ == 1; }
    bool isAllowedUseForThisAppVersion() const;
    bool isAlreadyAvailable() const;
    bool isExpired() const;
    bool isDisplayAlreadyAvailable() const;
    bool isDisplayExpired() const;
    bool isUserSubscribed(std::int64_t memberIdentifier) const;
    // The icon at the top of the apply pop-up; nullptr for types without one.
    ImagePtr alertIconImage() const;

    // Wallpaper products (type 4), once a state check has set `contentsUrl`: the folder of
    // the product's files in the temporary directory ("hookWallPaper/<productID>"; empty
    // when the identifier cannot name a folder), the unpacked folder in it (named after
    // the archive), and the files there in the file system's order.
    std::filesystem::path zipPath() const;
    std::filesystem::path folderName() const;
    std::vector<std::string> filePaths() const;
    using PathsCompletion = std::function<void(const std::vector<std::string>& paths)>;
    // The files at once when they are there, else downloadWallPaperWithCompletion.
    void wallPaperWithCompletion(PathsCompletion completion, Failure failure);
    // Downloads the archive (a plain GET), unpacks it off the main thread, and hands over
    // the files; an archive that is not a zip, or unsafe, fails.
    void downloadWallPaperWithCompletion(PathsCompletion completion, Failure failure);
    // Saves every wallpaper image to the saved photos; failure when there is no image or
    // any write fails.
    void saveWallPaperToCameraRoll(Handler completion, Failure failure);
    const Handler& completion() const { return completion_; }
    void setCompletion(Handler block) { completion_ = std::move(block); }
    const Failure& failure() const { return failure_; }
    void setFailure(Failure block) { failure_ = std::move(block); }

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    bool isViewedByUser() const { return viewedByUser_; }
    bool isStatusPointShortageAtLast() const { return statusPointShortageAtLast_; }
    void setStatusPointShortageAtLast(bool value) { statusPointShortageAtLast_ = value; }
    const std::string& productID() const { return productID_; }
    std::int64_t sellerSNSIdentifier() const { return sellerSNSIdentifier_; }
    const std::optional<std::string>& productName() const { return productName_; }
    void setProductName(std::optional<std::string> value) { productName_ = std::move(value); }
    const std::optional<std::string>& productDescription() const { return productDescription_; }
    void setProductDescription(std::optional<std::string> value) {
        productDescription_ = std::move(value);
    }
    const std::optional<std::string>& summary() const { return summary_; }
    void setSummary(std::optional<std::string> value) { summary_ = std::move(value); }
    const std::optional<std::string>& linkURL() const { return linkURL_; }
    void setLinkURL(std::optional<std::string> value) { linkURL_ = std::move(value); }
    // Seconds since 1970.
    const std::optional<double>& startDate() const { return startDate_; }
    void setStartDate(std::optional<double> value) { startDate_ = value; }
    const std::optional<double>& endDate() const { return endDate_; }
    void setEndDate(std::optional<double> value) { endDate_ = value; }
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int value) { sortOrder_ = value; }
    const std::optional<double>& requirePoint() const { return requirePoint_; }
    void setRequirePoint(std::optional<double> value) { requirePoint_ = value; }
    const std::optional<double>& filterIncentiveIdentifier() const {
        return filterIncentiveIdentifier_;
    }
    void setFilterIncentiveIdentifier(std::optional<double> value) {
        filterIncentiveIdentifier_ = value;
    }
    const std::optional<std::string>& annotation() const { return annotation_; }
    void setAnnotation(std::optional<std::string> value) { annotation_ = std::move(value); }
    const std::optional<double>& subscribeCount() const { return subscribeCount_; }
    void setSubscribeCount(std::optional<double> value) { subscribeCount_ = value; }
    const std::optional<std::string>& popupAnnotation() const { return popupAnnotation_; }
    void setPopupAnnotation(std::optional<std::string> value) {
        popupAnnotation_ = std::move(value);
    }
    int productType() const { return productType_; }
    void setProductType(int value) { productType_ = value; }
    int purchaseStatus() const { return purchaseStatus_; }
    void setPurchaseStatus(int value) { purchaseStatus_ = value; }
    int subscribeStatus() const { return subscribeStatus_; }
    void setSubscribeStatus(int value) { subscribeStatus_ = value; }
    const std::optional<std::string>& contentsUrl() const { return contentsUrl_; }
    void setContentsUrl(std::optional<std::string> value) { contentsUrl_ = std::move(value); }
    int requireUserStatus() const { return requireUserStatus_; }
    void setRequireUserStatus(int value) { requireUserStatus_ = value; }
    int requireEmailStatus() const { return requireEmailStatus_; }
    void setRequireEmailStatus(int value) { requireEmailStatus_ = value; }
    int requireQuestionnaireStatus() const { return requireQuestionnaireStatus_; }
    void setRequireQuestionnaireStatus(int value) { requireQuestionnaireStatus_ = value; }
    const std::optional<double>& displayStartDate() const { return displayStartDate_; }
    void setDisplayStartDate(std::optional<double> value) { displayStartDate_ = value; }
    const std::optional<double>& displayEndDate() const { return displayEndDate_; }
    void setDisplayEndDate(std::optional<double> value) { displayEndDate_ = value; }
    const std::optional<std::string>& thumbnailImageURL() const { return thumbnailImageURL_; }
    void setThumbnailImageURL(std::optional<std::string> value) {
        thumbnailImageURL_ = std::move(value);
    }
    const std::optional<std::string>& displayImageURL() const { return displayImageURL_; }
    void setDisplayImageURL(std::optional<std::string> value) {
        displayImageURL_ = std::move(value);
    }
    const foundation::WeakSet<LRVHookProductObserver>& observers() const { return observers_; }
    const std::set<std::int64_t>& subscribedSNSIdentifiers() const { return subscribed_; }
    const std::optional<std::string>& requireAppVersion() const { return requireAppVersion_; }
    void setRequireAppVersion(std::optional<std::string> value) {
        requireAppVersion_ = std::move(value);
    }

  private:
    std::string loadImage(const std::optional<std::string>& url, ImageCompletion completion,
                          Failure failure);

    bool viewedByUser_ = false;
    bool statusPointShortageAtLast_ = false;
    std::string productID_;
    std::int64_t sellerSNSIdentifier_ = 0;
    std::optional<std::string> productName_;
    std::optional<std::string> productDescription_;
    std::optional<std::string> summary_;
    std::optional<std::string> linkURL_;
    std::optional<double> startDate_;
    std::optional<double> endDate_;
    int sortOrder_ = 0;
    std::optional<double> requirePoint_;
    std::optional<double> filterIncentiveIdentifier_;
    std::optional<std::string> annotation_;
    std::optional<double> subscribeCount_;
    std::optional<std::string> popupAnnotation_;
    int productType_ = 0;
    int purchaseStatus_ = 0;
    int subscribeStatus_ = 0;
    std::optional<std::string> contentsUrl_;
    int requireUserStatus_ = 0;
    int requireEmailStatus_ = 0;
    int requireQuestionnaireStatus_ = 0;
    std::optional<double> displayStartDate_;
    std::optional<double> displayEndDate_;
    std::optional<std::string> thumbnailImageURL_;
    std::optional<std::string> displayImageURL_;
    foundation::WeakSet<LRVHookProductObserver> observers_;
    std::set<std::int64_t> subscribed_;
    std::optional<std::string> requireAppVersion_;
    Handler completion_;
    Failure failure_;
};
