/*
 * Turns the server's product pages into product objects, keeps them in one archived set and posts
 * notifications about what changed. A reload asks for one page after another and gathers the
 * products it meets in a set shared by those requests. After the last page it drops the list's
 * products that were not met, saves and announces. Seller lists are held weakly and built again
 * from the cached set when nobody keeps them. Subscribing and marking as viewed change the
 * products themselves and then save the same archive.
 */
#include "app/points/LRVShopManager.h"

#include <cmath>

#include "app/points/LRVHookProduct.h"
#include "app/points/LRVHookProductList.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/service/APIManager.h"
#include "app/service/APIRequest.h"
#include "app/service/MemberSession.h"
#include "app/support/NSError+LRVUtilities.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"

namespace json = foundation::json;

namespace {

// The call runs during static initialization, so the class is registered before the archive is
// first read; the constant exists only to trigger it.
const bool shopManagerRegistered =
    foundation::Coding::registerClass<LRVShopManager>("LRVShopManager");

// Lets the shared instance come from loadArchive() rather than from a default-constructed manager.
struct ShopManagerHolder {
    std::shared_ptr<LRVShopManager> manager = LRVShopManager::loadArchive();
};

// The product must not be null. Observers get its table key, not the object, and look it up again
// with productOfNotification.
void postProduct(const char* name, const LRVShopManager::Product& product) {
    foundation::NotificationCenter::defaultCenter().post(
        name, nullptr,
        Json{{kLRVShopUserInfoKeyProduct,
              LRVHookProduct::productsTableKeyWithProductID(product->productID(),
                                                            product->sellerSNSIdentifier())}});
}

void postReload() {
    foundation::NotificationCenter::defaultCenter().post(kLRVShopDidReloadHookProductsNotification);
}

}  // namespace

std::shared_ptr<LRVShopManager> LRVShopManager::loadArchive() {
    foundation::Error error;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(archivePath(), &error);
    std::shared_ptr<LRVShopManager> manager;
    if (root)
        manager = root->objectAs<LRVShopManager>();
    // Covers a file that could not be read as well as a root object of another class; the error
    // itself is not looked at.
    if (!manager)
        manager = std::make_shared<LRVShopManager>();
    return manager;
}

LRVShopManager& LRVShopManager::sharedInstance() {
    return *foundation::Shared<ShopManagerHolder>::instance().manager;
}

std::filesystem::path LRVShopManager::archivePath() {
    return foundation::Sandbox::applicationSupport() / "archives" / "shop";
}

LRVShopManager::Product LRVShopManager::productOfNotification(const Json& userInfo) {
    auto key = json::stringFromValue(json::get(userInfo, kLRVShopUserInfoKeyProduct));
    if (!key)
        return nullptr;
    auto& table = LRVHookProduct::sharedProductsTable();
    // Looked up with find, so an unknown key gives nullptr and adds no empty entry to the table.
    auto found = table.find(*key);
    return found == table.end() ? nullptr : found->second;
}

std::shared_ptr<LRVHookProductList> LRVShopManager::productListForSellerSNSIdentifier(
    std::int64_t seller) {
    if (seller <= 0)
        return nullptr;
    auto& self = sharedInstance();
    // While somebody holds a seller's list, every caller gets that same object. An expired entry
    // is passed over and replaced below.
    if (auto found = self.allProductLists_.find(seller); found != self.allProductLists_.end()) {
        if (auto live = found->second.lock())
            return live;
    }
    // The set orders its shared pointers by address, so the products reach the list in an order
    // that carries no meaning.
    std::vector<Product> products;
    for (const auto& product : self.allCachedProducts_) {
        if (product->sellerSNSIdentifier() == seller)
            products.push_back(product);
    }
    auto list = LRVHookProductList::initWithProducts(std::move(products), seller);
    self.allProductLists_[seller] = list;
    return list;
}

void LRVShopManager::reloadProductList(const std::shared_ptr<LRVHookProductList>& list,
                                       const Shopper& shopper, Completion completion,
                                       Failure failure) {
    // Later steps call failure without testing it, and calling an empty std::function throws, so a
    // do-nothing one stands in.
    if (!failure)
        failure = [](const foundation::Error&) {};
    // Without a list neither callback runs.
    if (!list)
        return;
    sharedInstance().continueReloadingProductsWithSellerSNSIdentifier(
        list->sellerSNSIdentifier(), 0, std::make_shared<std::set<Product>>(), shopper,
        std::move(completion), std::move(failure));
}

void LRVShopManager::continueReloadingProductsWithSellerSNSIdentifier(
    std::int64_t seller, int nextPageIndex, std::shared_ptr<std::set<Product>> listed,
    const Shopper& shopper, Completion completion, Failure failure) {
    const std::string& language = shopper.language;
    // The index counts from 0 and the path from 1: index 0 asks for page "1".
    std::string page = std::to_string(nextPageIndex + 1);
    std::string path =
        shopper.isROMUser
            ? foundation::format("/ridds/getProductList/v2r/%1$@/%2$@/%3$@", std::to_string(seller),
                                 language, page)
            : foundation::format("/ridds/getProductList/v2/%1$@/%2$@/%3$@/%4$@", shopper.token,
                                 std::to_string(seller), language, page);
    // The callbacks hold their own copies of the shopper and the functions, since the answer can
    // come after the caller's references are gone. The listed set is shared, not copied, so each
    // page adds to the same one.
    APIManager::apiRequest(
        {.method = APIMethod::GET, .urlPath = path, .session = shopper.session},
        [seller, nextPageIndex, listed, shopper, completion, failure](const Json& answer) {
            auto& self = sharedInstance();
            // When the session has ended only the balance is skipped; the products of the answer
            // are still taken in.
            if (!shopper.session || shopper.session->isCurrent())
                updateRewardPointWithJSONResponce(answer);
            // A page without a product list ends the reload before finishReloading, so a partly
            // loaded listing never causes deletions. Products from earlier pages stay in memory
            // and reach the file with the next save.
            if (!self.updateProductsWithJSONResponse(answer, seller, *listed, failure))
                return;
            // With hasNext true, true, false the pages 1, 2 and 3 are requested and
            // finishReloading runs once, after the third.
            if (json::boolFromValue(json::get(answer, "hasNext")))
                self.continueReloadingProductsWithSellerSNSIdentifier(
                    seller, nextPageIndex + 1, listed, shopper, completion, failure);
            else
                self.finishReloading(seller, *listed, completion);
        },
        [failure](const foundation::Error& error) {
            failure(LRVUtilities::formattedErrorWithError(error));
        });
}

void LRVShopManager::updateRewardPointWithJSONResponce(const Json& answer) {
    if (!answer.is_object())
        return;
    const Json* point = json::get(answer, "point");
    auto number = json::numberFromValue(point);
    // Only a JSON number counts. An absent point, or one sent as text, leaves the balance as it
    // was.
    if (!point || !point->is_number() || !number)
        return;
    // The limit passes through a single-precision float: stored balances and the limit the
    // points screen shows were all made this way, so a date rounded to 128 seconds keeps
    // comparing equal with what is already stored.
    float limit = static_cast<float>(
        json::numberFromValue(json::get(answer, "pointExpireLimit")).value_or(0));
    // Floats between 2^30 and 2^31 lie 128 apart, so a limit of 1700000100 is passed on as
    // 1700000128. A missing limit is passed as 0, not as an absent date.
    LRVRewardTransactionManager::setRewardPoint(*number, double(limit));
}

bool LRVShopManager::updateProductsWithJSONResponse(const Json& answer, std::int64_t seller,
                                                    std::set<Product>& listed,
                                                    const Failure& failure) {
    const Json* items = json::get(answer, "productItems");
    // An empty array is a valid page: it adds nothing to the listed products and the reload goes
    // on.
    if (!items || !items->is_array()) {
        failure(LRVUtilities::responseErrorWithJSON(answer));
        return false;
    }
    bool pageChanged = false;
    for (const Json& item : *items) {
        const Json* identifier = json::get(item, "productId");
        // A skipped item is not counted as listed, so a product known from before is dropped at
        // the end unless another item names it.
        if (!identifier || !identifier->is_string())
            continue;
        bool isNew = false, changed = false;
        auto product = LRVHookProduct::productWithID(*identifier, seller, item, &isNew, &changed);
        if (!product)
            continue;
        // Unchanged products must be entered too, because finishReloading removes whatever is
        // missing from this set.
        listed.insert(product);
        if (isNew) {
            // Stored before the notice goes out, so an observer that reads the cached products
            // already finds it.
            allCachedProducts_.insert(product);
            postProduct(kLRVShopDidAddHookProductNotification, product);
            pageChanged = true;
        } else if (changed) {
            postProduct(kLRVShopDidUpdateHookProductNotification, product);
            pageChanged = true;
        }
    }
    // Posted once per page, after the notices for its single products, and not at all when the
    // page brought nothing new.
    if (pageChanged)
        postReload();
    return true;
}

// Only a list that is still alive is compared; if it has been released, no product is removed.
// With A, B and C in the list and A and C listed, B is the one that vanishes.
void LRVShopManager::finishReloading(std::int64_t seller, const std::set<Product>& listed,
                                     const Completion& completion) {
    std::vector<Product> vanished;
    if (auto found = allProductLists_.find(seller); found != allProductLists_.end()) {
        if (auto list = found->second.lock()) {
            for (std::size_t i = 0; i < list->numberOfProducts(); ++i) {
                auto product = list->productAtIndex(i);
                if (product && !listed.count(product))
                    vanished.push_back(product);
            }
        }
    }
    // Collected first: the lists shrink while the deletions are announced.
    for (const auto& product : vanished) {
        // The vanished vector still owns the product, so it stays valid for the notice after
        // leaving the set.
        allCachedProducts_.erase(product);
        postProduct(kLRVShopDidDeleteHookProductNotification, product);
    }
    // Saved before the notice and the completion, which both follow whether or not the write
    // succeeded.
    saveArchive();
    postReload();
    if (completion)
        completion();
}

void LRVShopManager::markProductsAsViewed(const std::vector<Product>& products) {
    bool marked = false;
    for (const auto& product : products) {
        // The |= operator does not short-circuit, so each product is marked even after an earlier
        // one has changed.
        if (product)
            marked |= product->setViewedByUserIfNeeded();
    }
    // When no product changed, neither the file is written nor the screens told.
    if (!marked)
        return;
    sharedInstance().saveArchive();
    postReload();
}

void LRVShopManager::subscribeToHookProduct(const Product& product, const Shopper& shopper,
                                            Completion completion, Failure failure) {
    if (!product)
        return;
    // Copied for the callback, so the subscription is recorded for the member who asked, even if
    // someone else has signed in by then.
    auto member = shopper.identifier;
    Json params = {{"token", shopper.token}, {"productId", product->productID()}};
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/ridds/subscribe/v1",
         .params = params,
         .session = shopper.session},
        [product, member, completion](const Json&) {
            // Without an identifier nothing is recorded, yet the completion still runs. The
            // archive is written only when the product reports a change.
            if (member && product->setUserSubscribedIfNeeded(*member))
                sharedInstance().saveArchive();
            if (completion)
                completion();
        },
        [failure](const foundation::Error& error) {
            if (failure)
                failure(LRVUtilities::formattedErrorWithError(error));
        });
}

void LRVShopManager::requestEmailTransactionTokenViaProduct(const Product& product,
                                                            const Shopper& shopper,
                                                            TokenCompletion completion,
                                                            Failure failure) {
    if (!failure)
        failure = [](const foundation::Error&) {};
    if (!product)
        return;
    Json params = {{"token", shopper.token},
                   {"locale", shopper.language},
                   {"shopUserIdentifier", product->sellerSNSIdentifier()},
                   {"productId", product->productID()}};
    APIManager::apiRequest(
        {.method = APIMethod::POST,
         .urlPath = "/ridds/generateEmail/v1",
         .params = params,
         .session = shopper.session},
        [completion, failure](const Json& answer) {
            const Json* value = json::get(answer, "tokenEmail");
            // Only a text counts: a number or a list is no address.
            if (!value || !value->is_string() ||
                foundation::text::trimmed(value->get<std::string>()).empty()) {
                failure(LRVUtilities::responseErrorWithJSON(answer));
                return;
            }
            // Trimming served only the emptiness test; the text is handed on as received,
            // surrounding spaces included.
            if (completion)
                completion(value->get<std::string>());
        },
        [failure](const foundation::Error& error) {
            failure(LRVUtilities::formattedErrorWithError(error));
        });
}

bool LRVShopManager::saveArchive() {
    std::error_code error;
    // Creates the folder for the first save and is no error when it exists already. The error_code
    // form reports failure without throwing.
    std::filesystem::create_directories(archivePath().parent_path(), error);
    if (error)
        return false;
    // The archiver wants a shared pointer, but this object cannot supply its owner. The aliasing
    // constructor with an empty owner gives a pointer that never deletes the manager and must not
    // outlive it.
    return foundation::KeyedArchiver::archiveRootObject(
        std::static_pointer_cast<foundation::Coding>(
            std::shared_ptr<LRVShopManager>(std::shared_ptr<LRVShopManager>{}, this)),
        archivePath());
}

void LRVShopManager::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    foundation::ArchiveValue::Array products;
    for (const auto& product : allCachedProducts_)
        products.emplace_back(product);
    // Only the products are stored; seller lists are rebuilt from them on demand.
    coder.encodeObject(foundation::ArchiveValue::set(std::move(products)), "allCachedProducts");
}

void LRVShopManager::initWithCoder(foundation::KeyedUnarchiver& coder) {
    auto restored = coder.decodeArrayOfObjectsOfClass<LRVHookProduct>("allCachedProducts");
    allCachedProducts_.clear();
    std::vector<Product> products;
    for (auto& product : restored) {
        // Entries without a product ID or a positive seller are left out, in line with
        // productListForSellerSNSIdentifier, which refuses such sellers.
        if (product && !product->productID().empty() && product->sellerSNSIdentifier() > 0) {
            allCachedProducts_.insert(product);
            products.push_back(product);
        }
    }
    LRVHookProduct::cacheProducts(products);
}
