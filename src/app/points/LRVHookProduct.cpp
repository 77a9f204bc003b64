/*
 * Keeps a table with one shared object for each pair of product ID and seller, fed from the
 * service's JSON. productWithID finds or makes the object, and updateWithJSONResponse copies the
 * fields through the value rules below, notes whether something changed and tells the observers.
 * Status answers, picture loading, the account check before a purchase and the archive work on
 * that same object. Updating, subscribing and the account check use shared_from_this, so a product
 * has to be owned by a shared_ptr first.
 */
#include "app/points/LRVHookProduct.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "app/service/ImageCacheManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Uuid.h"
#include "platform/foundation/Version.h"
#include "platform/graphics/Image.h"

namespace json = foundation::json;
using foundation::ArchiveValue;

namespace {

// Runs during static initialization; nothing here reads the constant, yet the call is what ties
// the name to the class for archiving.
const bool hookProductRegistered =
    foundation::Coding::registerClass<LRVHookProduct>("LRVHookProduct");

// Wraps the map in a type of its own, so that Shared can tell this table from other shared
// objects.
struct ProductsTableHolder {
    LRVHookProduct::ProductsTable table;
};

// The value rules of a product item: every field goes through one of these.
std::optional<double> numberValue(const Json* value) {
    return json::numberFromValue(value);
}

int integerValue(const Json* value) {
    auto number = numberValue(value);
    if (!number || !std::isfinite(*number))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(*number), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

std::optional<std::string> textValue(const Json* value) {
    return json::stringFromValue(value);
}

// Keeps the text only if it parses as a URL, so a malformed address counts as a missing one.
std::optional<std::string> urlValue(const Json* value) {
    auto text = textValue(value);
    if (!text || !foundation::URL::parse(*text))
        return std::nullopt;
    return text;
}

// Numbers pass through as they are, while text has to match one fixed UTC format. The POSIX locale
// and the Gregorian calendar keep the user's region settings from changing how the digits are
// read.
std::optional<double> dateValue(const Json* value) {
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return numberValue(value);
    if (!value->is_string())
        return std::nullopt;
    static const foundation::DateFormatter formatter = [] {
        foundation::DateFormatter made = foundation::DateFormatter::gregorian();
        made.setLocaleIdentifier("en_US_POSIX");
        made.setTimeZone(foundation::TimeZone::utc());
        made.setDateFormat("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
        return made;
    }();
    return formatter.dateFromString(value->get<std::string>());
}

// Accepts only a JSON string and treats a blank one as missing: " A " gives "A", and a name made
// of spaces gives no name.
std::optional<std::string> trimmedTextValue(const Json* value) {
    if (!value || !value->is_string())
        return std::nullopt;
    std::string trimmed = foundation::text::trimmed(value->get<std::string>());
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

// A positive seller identifier from a number or a numeric text.
std::optional<std::int64_t> sellerValue(const Json& value) {
    // The upper bound sits just below the largest 64-bit integer, about 9.22e18, so the cast
    // cannot overflow. A fraction is dropped: 1.7 gives 1, while 0.5 is refused.
    auto number = numberValue(&value);
    if (!number || !std::isfinite(*number) || *number < 1 || *number > 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

// Blankness is tested on a trimmed copy, but the ID is returned untouched, so " a " and "a" stay
// two different products.
std::optional<std::string> productIDValue(const Json& value) {
    if (!value.is_string() || foundation::text::trimmed(value.get<std::string>()).empty())
        return std::nullopt;
    return value.get<std::string>();
}

// Sets changed but does not clear it, so a row of calls collects whether at least one field
// differed.
template <class T>
void assign(T& field, T value, bool& changed) {
    if (field == value)
        return;
    field = std::move(value);
    changed = true;
}

// A missing date gives false, and a date equal to now counts as reached. The four date checks of
// the class rest on this: without an end date a product does not expire.
bool notLaterThanNow(const std::optional<double>& date) {
    return date && *date <= foundation::Clock::current().now();
}

// An absent number is archived as an empty value and not as 0, so the two stay apart.
ArchiveValue optionalNumber(const std::optional<double>& value) {
    return value ? ArchiveValue::real(*value) : ArchiveValue();
}

ArchiveValue optionalDate(const std::optional<double>& value) {
    return value ? ArchiveValue::date(*value) : ArchiveValue();
}

std::optional<double> decodeNumber(foundation::KeyedUnarchiver& coder, const std::string& key) {
    return coder.decodeObject(key).doubleValue();
}

}  // namespace

LRVHookProduct::ProductsTable& LRVHookProduct::sharedProductsTable() {
    return foundation::Shared<ProductsTableHolder>::instance().table;
}

// Product "abc" of seller 42 gets the key "abc+42". The number holds no plus sign, so two
// different pairs cannot share a key even if an ID contains one.
std::string LRVHookProduct::productsTableKeyWithProductID(const std::string& productID,
                                                          std::int64_t sellerSNSIdentifier) {
    return productID + "+" + std::to_string(sellerSNSIdentifier);
}

// Makes an object without entering it in the table. The update must return true, so an unsupported
// kind and an answer that changes nothing both give nullptr.
std::shared_ptr<LRVHookProduct> LRVHookProduct::initWithProductID(const Json& productID,
                                                                  const Json& sellerSNSIdentifier,
                                                                  const Json& JSONResponse) {
    auto identifier = productIDValue(productID);
    auto seller = sellerValue(sellerSNSIdentifier);
    if (!identifier || !seller)
        return nullptr;
    auto product = std::make_shared<LRVHookProduct>(*identifier, *seller);
    if (!product->updateWithJSONResponse(JSONResponse))
        return nullptr;
    return product;
}

std::shared_ptr<LRVHookProduct> LRVHookProduct::productWithID(
    const Json& productID, const Json& sellerSNSIdentifier, const Json& fromJSONResponse,
    bool* isNewProduct, bool* isProductChanged, bool* isProductDeleted) {
    // The flags are cleared before the checks, so the caller reads false from them also when
    // nullptr comes back.
    for (bool* flag : {isNewProduct, isProductChanged, isProductDeleted}) {
        if (flag)
            *flag = false;
    }
    auto identifier = productIDValue(productID);
    auto seller = sellerValue(sellerSNSIdentifier);
    if (!identifier || !seller)
        return nullptr;
    auto& table = sharedProductsTable();
    std::string key = productsTableKeyWithProductID(*identifier, *seller);
    if (auto found = table.find(key); found != table.end()) {
        // Keep the object alive even if an observer call replaces the table entry.
        auto product = found->second;
        // The result tells of a change, not of success: a known product is returned even if the
        // answer was refused or brought nothing new.
        bool changed = product->updateWithJSONResponse(fromJSONResponse);
        if (isProductChanged)
            *isProductChanged = changed;
        return product;
    }
    auto product = initWithProductID(productID, sellerSNSIdentifier, fromJSONResponse);
    if (!product)
        return nullptr;
    table[key] = product;
    if (isNewProduct)
        *isNewProduct = true;
    return product;
}

std::shared_ptr<LRVHookProduct> LRVHookProduct::cachedProductWithID(
    const Json& productID, const Json& sellerSNSIdentifier) {
    auto identifier = productIDValue(productID);
    auto seller = sellerValue(sellerSNSIdentifier);
    if (!identifier || !seller)
        return nullptr;
    auto& table = sharedProductsTable();
    auto found = table.find(productsTableKeyWithProductID(*identifier, *seller));
    return found == table.end() ? nullptr : found->second;
}

// Replaces what the table holds for the same key, and the last of several duplicates wins. Holders
// of the earlier object keep it, but later updates through productWithID go to the new one.
void LRVHookProduct::cacheProducts(const std::vector<std::shared_ptr<LRVHookProduct>>& products) {
    auto& table = sharedProductsTable();
    for (const auto& product : products) {
        if (product)
            table[productsTableKeyWithProductID(product->productID_,
                                                product->sellerSNSIdentifier_)] = product;
    }
}

bool LRVHookProduct::isEqual(const LRVHookProduct& other) const {
    if (this == &other)
        return true;
    if (productID_.empty() || sellerSNSIdentifier_ == 0)
        return false;
    return productID_ == other.productID_ && sellerSNSIdentifier_ == other.sellerSNSIdentifier_;
}

// Has to agree with isEqual: an object without a full identity equals only itself and hashes by
// its address, while equal pairs hash alike.
std::size_t LRVHookProduct::hash() const {
    if (productID_.empty() || sellerSNSIdentifier_ == 0)
        return std::hash<const LRVHookProduct*>()(this);
    return std::hash<std::string>()(productID_) ^ std::hash<std::int64_t>()(sellerSNSIdentifier_);
}

bool LRVHookProduct::updateWithJSONResponse(const Json& item) {
    // A productType without a usable number reads as 0 and so passes the test below. The kind is
    // checked before a field is written, so a refused answer leaves the product as it was.
    int type = integerValue(json::get(item, "productType"));
    // The kinds this program can apply for: the lottery, the wallpapers and the filter bought
    // with points, and the questionnaire product (0) whose form the products tab and the mail
    // link lead to. The other kinds have no road here and are left out.
    if (type != 0 && type != 1 && type != 4 && type != 6)
        return false;

    // Fields are overwritten, not merged: a name or date missing from the answer clears the one
    // held.
    bool changed = false;
    assign(productName_, trimmedTextValue(json::get(item, "name")), changed);
    assign(productDescription_, textValue(json::get(item, "description")), changed);
    assign(summary_, textValue(json::get(item, "tagline")), changed);
    assign(linkURL_, urlValue(json::get(item, "url")), changed);
    // One pair of dates serves both the sale and the display period, so each is parsed once and
    // stored twice.
    auto start = dateValue(json::get(item, "startDate"));
    auto end = dateValue(json::get(item, "endDate"));
    assign(startDate_, start, changed);
    assign(endDate_, end, changed);
    assign(sortOrder_, integerValue(json::get(item, "sortNo")), changed);
    assign(requirePoint_, numberValue(json::get(item, "requirePoint")), changed);
    assign(filterIncentiveIdentifier_, numberValue(json::get(item, "filterIncentiveIdentifier")),
           changed);
    assign(annotation_, textValue(json::get(item, "annotation")), changed);
    assign(subscribeCount_, numberValue(json::get(item, "subscribeCount")), changed);
    assign(popupAnnotation_, textValue(json::get(item, "popupAnnotation")), changed);
    assign(productType_, type, changed);
    assign(purchaseStatus_, integerValue(json::get(item, "purchaseStatus")), changed);
    assign(subscribeStatus_, integerValue(json::get(item, "subscribeStatus")), changed);
    assign(requireUserStatus_, integerValue(json::get(item, "requireUserStatus")), changed);
    assign(requireEmailStatus_, integerValue(json::get(item, "requireEmailStatus")), changed);
    assign(requireQuestionnaireStatus_, integerValue(json::get(item, "requireQuestionnaireStatus")),
           changed);
    assign(displayStartDate_, start, changed);
    assign(displayEndDate_, end, changed);
    assign(thumbnailImageURL_, urlValue(json::get(item, "imageThumbnail")), changed);
    assign(displayImageURL_, urlValue(json::get(item, "image")), changed);
    assign(requireAppVersion_, textValue(json::get(item, "requireAppVersion")), changed);

    bool subscriptionChanged = false;
    // Only the current account's entry is touched, and without an identifier the set stays as it
    // is. An answer that omits "subscribe" counts as not subscribed and removes the entry.
    if (auto member = LRVAccountManager::currentAccount().SNSIdentifier()) {
        bool subscribes = numberValue(json::get(item, "subscribe")).value_or(0) != 0;
        if (subscribes && !subscribed_.count(*member)) {
            subscribed_.insert(*member);
            subscriptionChanged = true;
        } else if (!subscribes && subscribed_.count(*member)) {
            subscribed_.erase(*member);
            subscriptionChanged = true;
        }
    }
    if (!changed && !subscriptionChanged)
        return false;
    // Holding self keeps the product alive while observers run, and looping over a snapshot lets
    // an observer add or remove itself meanwhile. The metadata call is made even when only the
    // subscription changed.
    auto self = shared_from_this();
    for (const auto& observer : observers_.snapshot()) {
        observer->hookProductDidUpdateMetadata(*self);
        if (subscriptionChanged)
            observer->hookProductDidUpdateSubscribedUsers(*self);
    }
    return true;
}

// Status 2 signals too few points and is not stored, so the previous status survives.
// purchaseStatus 2 with subscribeStatus 1 sets the shortage flag, keeps the old purchase status
// and stores 1 for the subscription. contentsUrl_ is replaced each time, by nothing if the answer
// has no valid URL. Observers are not told.
void LRVHookProduct::changeStatusWithJSON(const Json& answer) {
    int purchase = integerValue(json::get(answer, "purchaseStatus"));
    int subscribe = integerValue(json::get(answer, "subscribeStatus"));
    statusPointShortageAtLast_ = purchase == 2 || subscribe == 2;
    if (purchase != 2)
        purchaseStatus_ = purchase;
    if (subscribe != 2)
        subscribeStatus_ = subscribe;
    contentsUrl_ = urlValue(json::get(answer, "contentsUrl"));
}

// The insertion reports whether the member was new, so observers hear of a subscription once and a
// repeat returns false.
bool LRVHookProduct::setUserSubscribedIfNeeded(std::int64_t memberIdentifier) {
    if (!subscribed_.insert(memberIdentifier).second)
        return false;
    auto self = shared_from_this();
    for (const auto& observer : observers_.snapshot())
        observer->hookProductDidUpdateSubscribedUsers(*self);
    return true;
}

bool LRVHookProduct::setViewedByUserIfNeeded() {
    if (viewedByUser_)
        return false;
    viewedByUser_ = true;
    return true;
}

void LRVHookProduct::addObserver(const std::shared_ptr<LRVHookProductObserver>& observer) {
    if (observer)
        observers_.add(observer);
}

void LRVHookProduct::removeObserver(const std::shared_ptr<LRVHookProductObserver>& observer) {
    if (observer)
        observers_.remove(observer.get());
}

LRVHookProduct::ImagePtr LRVHookProduct::cachedThumbnailImage() const {
    return ImageCacheManager::sharedInstance().cachedImageWithURL(thumbnailImageURL_);
}

LRVHookProduct::ImagePtr LRVHookProduct::cachedDisplayImage() const {
    return ImageCacheManager::sharedInstance().cachedImageWithURL(displayImageURL_);
}

std::string LRVHookProduct::loadThumbnailImageWithCompletion(ImageCompletion completion,
                                                             Failure failure) {
    return loadImage(thumbnailImageURL_, std::move(completion), std::move(failure));
}

std::string LRVHookProduct::loadDisplayImageWithCompletion(ImageCompletion completion,
                                                           Failure failure) {
    return loadImage(displayImageURL_, std::move(completion), std::move(failure));
}

std::string LRVHookProduct::loadImage(const std::optional<std::string>& url,
                                      ImageCompletion completion, Failure failure) {
    // Empty callbacks are swapped for ones that do nothing, so the code below can call them
    // without a test.
    if (!completion)
        completion = [](ImagePtr, const std::string&) {};
    if (!failure)
        failure = [](const foundation::Error&) {};
    std::string requestID = foundation::uuidString();
    if (!url) {
        // A missing URL is not treated as a failure: the completion gets a null picture. It is
        // queued, like a cached picture below, so a caller on the main thread has the returned ID
        // before the completion runs.
        foundation::dispatch::main([completion, requestID] { completion(nullptr, requestID); });
        return requestID;
    }
    auto cached = ImageCacheManager::sharedInstance().imageWithURL(
        url, [completion, failure, requestID](ImagePtr image,
                                              const std::optional<foundation::Error>& error) {
            // Unlike a missing URL, a load that ends without a picture goes to failure, with a
            // default error if none came along.
            if (image)
                completion(image, requestID);
            else
                failure(error.value_or(foundation::Error("NSURLErrorDomain", -1100)));
        });
    if (cached)
        foundation::dispatch::main(
            [completion, cached, requestID] { completion(cached, requestID); });
    return requestID;
}

void LRVHookProduct::checkRewardItemWithStartPurchaseHandler(Handler startPurchaseHandler,
                                                             Handler needsSNSAccountHandler,
                                                             Handler needsMailAddressHandler,
                                                             Handler notRewardProductHandler,
                                                             Failure failure) {
    std::shared_ptr<LRVUserAccount> account =
        LRVAccountManager::sharedInstance().currentAccountPointer();
    auto run = [](const Handler& handler) {
        if (handler)
            handler();
    };
    // Answered at once: without an SNS user the survey check below is not started.
    if (!account || !account->isSNSUser()) {
        run(needsSNSAccountHandler);
        return;
    }
    std::weak_ptr<LRVHookProduct> weak = shared_from_this();
    // One decision serves three outcomes of the survey check; only an error takes another road.
    // The product is held weakly, and if it is gone no handler runs. The account is held strongly,
    // so the same one is judged even if the current account changes meanwhile.
    auto decide = [weak, account, run, startPurchaseHandler, needsSNSAccountHandler,
                   needsMailAddressHandler, notRewardProductHandler] {
        auto self = weak.lock();
        if (!self)
            return;
        // The order decides which handler wins: kind 0 leaves before the account is looked at, and
        // a missing verified address is reported only for a user who is not ROM.
        if (self->productType_ == 0) {
            run(notRewardProductHandler);
        } else if (account->isROMUser()) {
            run(needsSNSAccountHandler);
        } else if (self->isNeedEmailAccount() && !account->hasVerifiedEmailAddress()) {
            run(needsMailAddressHandler);
        } else {
            run(startPurchaseHandler);
        }
    };
    LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
        decide, decide, decide, [failure](const foundation::Error& error) {
            if (failure)
                failure(error);
        });
}

// Needs a stated version: without requireAppVersion_ the answer is false, not that any version
// will do. An equal version is enough.
bool LRVHookProduct::isAllowedUseForThisAppVersion() const {
    if (!requireAppVersion_)
        return false;
    return foundation::version::compare(foundation::Bundle::main().shortVersion(),
                                        *requireAppVersion_) >= 0;
}

bool LRVHookProduct::isAlreadyAvailable() const {
    return notLaterThanNow(startDate_);
}

bool LRVHookProduct::isExpired() const {
    return notLaterThanNow(endDate_);
}

bool LRVHookProduct::isDisplayAlreadyAvailable() const {
    return notLaterThanNow(displayStartDate_);
}

bool LRVHookProduct::isDisplayExpired() const {
    return notLaterThanNow(displayEndDate_);
}

bool LRVHookProduct::isUserSubscribed(std::int64_t memberIdentifier) const {
    return subscribed_.count(memberIdentifier) > 0;
}

// Kinds 4 and 6 share a picture and kind 0 has none, so callers must expect null.
LRVHookProduct::ImagePtr LRVHookProduct::alertIconImage() const {
    const char* name = nullptr;
    if (productType_ == 1)
        name = "s_limited_contents_alert_icon_type_lottery_B.png";
    else if (productType_ == 4 || productType_ == 6)
        name = "s_limited_contents_alert_icon_type_DL.png";
    if (!name)
        return nullptr;
    return std::make_shared<const graphics::Image>(graphics::Image::named(name));
}

// contentsUrl_, the point shortage flag and the observers are not written, so a restored product
// starts without them. The keys must match those in initWithCoder, or a field is lost on reading.
void LRVHookProduct::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(productID_, "productID");
    coder.encodeObject(ArchiveValue::int64(sellerSNSIdentifier_), "sellerSNSIdentifier");
    ArchiveValue::Array members;
    for (std::int64_t member : subscribed_)
        members.push_back(ArchiveValue::int64(member));
    coder.encodeObject(ArchiveValue::set(std::move(members)), "subscribedSNSIdentifiers");
    coder.encodeInteger(sortOrder_, "sortOrder");
    coder.encodeObject(productName_, "productName");
    coder.encodeObject(productDescription_, "productDescription");
    coder.encodeObject(summary_, "summary");
    coder.encodeObject(linkURL_, "linkURL");
    coder.encodeObject(optionalDate(startDate_), "startDate");
    coder.encodeObject(optionalDate(endDate_), "endDate");
    coder.encodeObject(thumbnailImageURL_, "thumbnailImageURL");
    coder.encodeObject(displayImageURL_, "displayImageURL");
    // Kind 0 is left out, so reading relies on decodeInteger giving 0 for an absent key.
    if (productType_ != 0)
        coder.encodeInteger(productType_, "productType");
    coder.encodeBool(viewedByUser_, "isViewedByUser");
    coder.encodeObject(optionalNumber(requirePoint_), "requirePoint");
    coder.encodeObject(optionalNumber(filterIncentiveIdentifier_), "filterIncentiveIdentifier");
    coder.encodeObject(optionalNumber(subscribeCount_), "subscribeCount");
    coder.encodeObject(annotation_, "annotation");
    coder.encodeObject(popupAnnotation_, "popupAnnotation");
    coder.encodeObject(optionalDate(displayStartDate_), "displayStartDate");
    coder.encodeObject(optionalDate(displayEndDate_), "displayEndDate");
    coder.encodeObject(requireAppVersion_, "requireAppVersion");
    coder.encodeInteger(requireUserStatus_, "requireUserStatus");
    coder.encodeInteger(requireEmailStatus_, "requireEmailStatus");
    coder.encodeInteger(requireQuestionnaireStatus_, "requireQuestionnaireStatus");
    coder.encodeInteger(subscribeStatus_, "subscribeStatus");
    coder.encodeInteger(purchaseStatus_, "purchaseStatus");
}

// Fills the object without telling observers or entering it in the shared table; cacheProducts
// does the latter.
void LRVHookProduct::initWithCoder(foundation::KeyedUnarchiver& coder) {
    // The archive hands back 64-bit integers; clamping keeps one that is too large from wrapping
    // when narrowed to int.
    auto integer = [&](const char* key) {
        return static_cast<int>(std::clamp<std::int64_t>(coder.decodeInteger(key),
                                                         std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    productID_ = coder.decodeString("productID").value_or("");
    sellerSNSIdentifier_ = coder.decodeInt64("sellerSNSIdentifier");
    // Cleared first so that earlier members do not mix with the archived ones; elements that are
    // not integers are skipped.
    subscribed_.clear();
    auto members = coder.decodeObject("subscribedSNSIdentifiers");
    if (const auto* elements = members.elements()) {
        for (const auto& element : *elements) {
            if (auto member = element.integerValue())
                subscribed_.insert(*member);
        }
    }
    sortOrder_ = integer("sortOrder");
    productName_ = coder.decodeString("productName");
    productDescription_ = coder.decodeString("productDescription");
    summary_ = coder.decodeString("summary");
    linkURL_ = coder.decodeString("linkURL");
    startDate_ = coder.decodeDate("startDate");
    endDate_ = coder.decodeDate("endDate");
    thumbnailImageURL_ = coder.decodeString("thumbnailImageURL");
    displayImageURL_ = coder.decodeString("displayImageURL");
    productType_ = integer("productType");
    viewedByUser_ = coder.decodeBool("isViewedByUser");
    requirePoint_ = decodeNumber(coder, "requirePoint");
    filterIncentiveIdentifier_ = decodeNumber(coder, "filterIncentiveIdentifier");
    subscribeCount_ = decodeNumber(coder, "subscribeCount");
    annotation_ = coder.decodeString("annotation");
    popupAnnotation_ = coder.decodeString("popupAnnotation");
    displayStartDate_ = coder.decodeDate("displayStartDate");
    displayEndDate_ = coder.decodeDate("displayEndDate");
    requireAppVersion_ = coder.decodeString("requireAppVersion");
    requireUserStatus_ = integer("requireUserStatus");
    requireEmailStatus_ = integer("requireEmailStatus");
    requireQuestionnaireStatus_ = integer("requireQuestionnaireStatus");
    subscribeStatus_ = integer("subscribeStatus");
    purchaseStatus_ = integer("purchaseStatus");
}
