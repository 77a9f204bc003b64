/*
 * Fills a profile's table with one seller's products and carries out what a member does with a
 * row: apply, pay with points, use, follow a link. Data comes from the bound LRVHookProductList,
 * whose change calls drop the height cache and reload the table. An apply tap passes the balance
 * and app version checks, then a check of the product picks spending, sign-up, the email start or
 * the questionnaire. Spending runs from a confirmation through the transaction and a product
 * reload to an offer to post. Binding a list needs registered cells, so initWithUser comes first.
 */
#include "app/points/LRVHookProductsDataSource.h"

#include <cmath>

#include "app/points/LRVGRIDSurveyInputViewController.h"
#include "app/points/LRVHookProduct.h"
#include "app/points/LRVProductSubscriptionCompleteViewController.h"
#include "app/points/LRVProductSubscriptionEmailStartViewController.h"
#include "app/points/LRVRewardAlertsPointView.h"
#include "app/points/LRVRewardItemsViewController.h"
#include "app/points/LRVRewardTransactionManager.h"
#include "app/points/LRVShopManager.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVApplicationMetadata.h"
#include "app/service/SignedInMember.h"
#include "app/service/User.h"
#include "app/social/LRVProfileBlankCell.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/social/handover/PointsHandOvers.h"
#include "app/social/handover/TimelineHandOvers.h"
#include "app/support/ConfigurationPort.h"
#include "app/support/LRVInternalError.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/LRVWebViewController.h"
#include "app/uikit/Rovinel.h"
#include "app/uikit/ScreenHandOver.h"
#include "app/uikit/UINib+LRVUtilities.h"
#include "app/uikit/UITableView+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "app/uikit/URLLinkManager.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

using foundation::localizedString;
using Product = LRVHookProductsDataSource::Product;

// A whole number of points; an absent one counts as none.
long long wholePoints(const std::optional<double>& points) {
    // Fractions are cut, not rounded: 99.9 points count as 99 and do not meet a price of 100.
    return points ? static_cast<long long>(std::trunc(*points)) : 0;
}

std::string withName(const char* key, const LRVHookProduct& product) {
    return foundation::localizedFormat(key, product.productName());
}

void showBusyOverlay() {
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Gradient);
}

void showErrorOverlay(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(error.localizedDescription());
}

std::shared_ptr<LRVRewardAlertsPointView> pointLine(const std::string& description, double count) {
    auto line = LRVRewardAlertsPointView::rewardAlertsPointViewFromNib();
    line->setFrame({0, 0, 200, 18});
    line->setPointDescription(description);
    line->setPointCount(count);
    return line;
}

std::shared_ptr<ui::ViewController> presenterOver(
    const std::shared_ptr<ui::ViewController>& screen) {
    auto tabs = screen ? screen->tabBarController() : nullptr;
    return tabs ? std::static_pointer_cast<ui::ViewController>(tabs) : screen;
}

}  // namespace

LRVHookProductsDataSource::LRVHookProductsDataSource(PointsPorts ports)
    : ports_(std::move(ports)) {}

LRVHookProductsDataSource::~LRVHookProductsDataSource() {
    // The list's observer table holds this weakly; an expired entry is dropped there.
}

// The cells are registered before the list is bound, because binding can start a reload that ends
// in the table asking for them. If the base class refuses, nothing here is registered or bound.
bool LRVHookProductsDataSource::initWithUser(
    const std::shared_ptr<User>& user,
    const std::shared_ptr<LRVProfileTableViewDataSourceOwner>& forContainer,
    ui::TableView& inTableView) {
    if (!LRVBaseProfileTableViewDataSource::initWithUser(user, forContainer, inTableView))
        return false;
    LRVHookItemCell::registerNib();
    LRVUtilities::registerTableViewCellClass<LRVHookItemCell>(inTableView);
    inTableView.registerPrototype(kBlankCellIdentifier, [] {
        return std::make_shared<LRVProfileBlankCell>(ui::TableViewCellStyle::Default,
                                                     kBlankCellIdentifier);
    });
    // A user without an identifier, or no user, binds the list for seller 0.
    setHookProductList(LRVShopManager::productListForSellerSNSIdentifier(
        user && user->identifier() ? *user->identifier() : 0));
    return true;
}

// Rebinding the same list does nothing, so the observer is not added twice. Null is allowed: it
// only takes the observer off the old list, and the row count then falls to the single blank row.
void LRVHookProductsDataSource::setHookProductList(
    const std::shared_ptr<LRVHookProductList>& list) {
    if (list == hookProductList_)
        return;
    auto old = hookProductList_;
    auto observer = std::static_pointer_cast<LRVHookProductListObserver>(selfPointer());
    if (old)
        old->removeObserver(observer);
    hookProductList_ = list;
    if (list)
        list->addObserver(observer);
    // A new list object for the same seller is not fetched again. Going from nothing to seller 5,
    // or from 5 to 6, reloads; going from one list of seller 5 to another does not.
    const bool sameSeller =
        old && list && old->sellerSNSIdentifier() == list->sellerSNSIdentifier();
    if (list && !sameSeller)
        ports_.products->reload(list, nullptr, nullptr);
}

long LRVHookProductsDataSource::numberOfSectionsInTableView(ui::TableView&) {
    return 1;
}

// An empty or absent list still has one row, for the blank cell: 0 products give 1 row, 3 give 3.
// The cell and height methods repeat the same test and must stay in step with it, or row 0 would
// ask an empty list for a product.
long LRVHookProductsDataSource::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    const std::size_t count = hookProductList_ ? hookProductList_->numberOfProducts() : 0;
    return count == 0 ? 1 : static_cast<long>(count);
}

std::shared_ptr<ui::TableViewCell> LRVHookProductsDataSource::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!hookProductList_ || hookProductList_->numberOfProducts() == 0)
        return tableView.dequeueReusableCellWithIdentifier(kBlankCellIdentifier, indexPath);
    auto product = hookProductList_->productAtIndex(static_cast<std::size_t>(indexPath.row));
    auto cell = LRVUtilities::dequeueReusableCellWithClass<LRVHookItemCell>(tableView);
    cell->setDelegate(std::static_pointer_cast<LRVHookItemCellDelegate>(selfPointer()));
    // Building the row counts as viewing the product, so this method must not be called just to
    // measure; heightForCellAtIndex uses a sizing cell instead.
    if (product)
        LRVShopManager::markProductsAsViewed({product});
    // Runs even when the index gave no product, so a reused cell does not keep its previous row's
    // product.
    cell->setHookProduct(product, user());
    return cell;
}

double LRVHookProductsDataSource::heightForCellAtIndex(unsigned long index) {
    if (!hookProductList_ || hookProductList_->numberOfProducts() == 0)
        return kBlankCellHeight;
    auto table = tableView();
    if (!table)
        return 0;
    auto product = hookProductList_->productAtIndex(index);
    const double width = table->bounds().width();
    auto cached = heights_.find(product.get());
    // The key is a bare address, which a new product may take over after an old one is freed; the
    // weak pointer in the entry tells the two apart. The width is compared as well, so a height
    // measured at 320 is not used at 375.
    if (cached != heights_.end() && cached->second.product.lock() == product &&
        cached->second.width == width)
        return cached->second.height;
    auto sizing = LRVUtilities::cellForQueryingHeightWithClass<LRVHookItemCell>(*table);
    const double height = sizing->preferredHeightForHookProduct(product);
    if (product)
        heights_[product.get()] = {product, width, height};
    return height;
}

void LRVHookProductsDataSource::clearCell(ui::TableViewCell& cell) {
    if (auto product = dynamic_cast<LRVHookItemCell*>(&cell))
        product->setHookProduct(nullptr, nullptr);
}

// No table reload is asked for here: changed content comes back through
// hookProductListDidUpdateList, and the completion is for the caller alone.
void LRVHookProductsDataSource::reloadDataAsynchronouslyWithCompletion(Completion completion,
                                                                       Failure failure) {
    ports_.products->reload(hookProductList_, std::move(completion), std::move(failure));
}

// The call does not say which products changed, so every cached height goes. The cache must be
// emptied before reloadData, which may ask for heights again.
void LRVHookProductsDataSource::hookProductListDidUpdateList(LRVHookProductList&) {
    heights_.clear();
    if (auto table = tableView())
        table->reloadData();
}

bool LRVHookProductsDataSource::isSellerProfile() const {
    return user() && LRVApplicationMetadata::isSellerUserID(
                         user()->identifier() ? Json(*user()->identifier()) : Json());
}

Json LRVHookProductsDataSource::userStatusAttributes() const {
    const auto target = user() ? user()->identifier() : std::nullopt;
    // A seller's shop is a visit of the seller's page: its timer starts with the first stamp.
    if (target)
        ports_.visits->celebrityShown(*target);
    return ports_.visits->statusAttributes(target, false);
}

// Absent values are written as 0 or an empty name, so the first six keys are always present.
// user_id is the signed-in member, target_id the owner of the profile. The balance is read at the
// time of the call, so the moment of building decides which balance is logged.
Json LRVHookProductsDataSource::productAttributes(const LRVHookProduct& product,
                                                  bool shortForm) const {
    const auto point = LRVRewardTransactionManager::rewardPoint();
    Json attributes = {
        {"productId", product.productID()},
        {"name", product.productName().value_or("")},
        {"requirePoint", product.requirePoint().value_or(0)},
        {"point", point.value_or(0)},
        {"user_id", ports_.member->identifier().value_or(0)},
        {"target_id", user() && user()->identifier() ? *user()->identifier() : 0},
    };
    if (!shortForm) {
        attributes["subscribeStatus"] = product.subscribeStatus();
        attributes["purchaseStatus"] = product.purchaseStatus();
    }
    return attributes;
}

// Each value is encoded by itself, so an & or = inside an identifier cannot break up the query.
// Language "ja", seller 42 and product "p7" give "la=ja&cid=42&pid=p7".
std::string LRVHookProductsDataSource::productPageURL(const LRVHookProduct& product) const {
    using foundation::percentEncoding::urlEncoded;
    const std::string query = foundation::format(
        "la=%@&cid=%@&pid=%@", urlEncoded(ports_.system->deviceLanguageCode()),
        urlEncoded(std::to_string(product.sellerSNSIdentifier())), urlEncoded(product.productID()));
    return URLLinkManager::productSiteURL() + "/LC/?" + query;
}

// Apply.

void LRVHookProductsDataSource::hookCellDidSelectApply(const Product& product) {
    if (!product)
        return;
    if (isSellerProfile())
        ports_.usageLog->stamp(UsageEvent::ShopApplyTapped, userStatusAttributes());
    const auto balance = LRVRewardTransactionManager::rewardPoint();
    const long long required = wholePoints(product->requirePoint());
    const long long held = wholePoints(balance);
    // A member who lacks points is told at once, without the product check below. With a price of
    // 300 and a balance of 120.9 the alert shows 180 missing. A product with purchase status 1
    // skips the test, and so does someone who is not a member: the check below can send them to
    // sign-up first.
    if (product->purchaseStatus() != 1 && required > held && ports_.member->isMember()) {
        showShortageAlert(static_cast<double>(required - held), false, product);
        return;
    }
    if (!product->isAllowedUseForThisAppVersion()) {
        showNeedUpdatePopUp(product);
        return;
    }
    showBusyOverlay();
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    auto strong = selfPointer();
    // Five outcomes by position: go on to spending, sign up first, email start, questionnaire,
    // error. The first four take the overlay down before going on; the last shows the error in it.
    product->checkRewardItemWithStartPurchaseHandler(
        [weak, product] {
            ui::ProgressOverlay::dismiss();
            if (auto source = weak.lock())
                source->purchaseRewardProduct(product);
        },
        // Kept alive until the sign-up ends, so that the tap can run again.
        [strong, product] {
            ui::ProgressOverlay::dismiss();
            auto screen = strong->viewController();
            if (!screen)
                return;
            LRVRegistrationNavigationController::showFromViewController(
                presenterOver(screen), 20, [strong, product] {
                    // The whole tap is run again, so the balance and version tests see the new
                    // member. The member test stops a sign-up that ended without one from starting
                    // the tap over and opening the sign-up again.
                    if (strong->ports_.member->isMember())
                        strong->hookCellDidSelectApply(product);
                });
        },
        // Kept alive until it runs.
        [strong, product] {
            ui::ProgressOverlay::dismiss();
            strong->presentEmailStart(product);
        },
        [weak, product] {
            ui::ProgressOverlay::dismiss();
            auto source = weak.lock();
            if (!source)
                return;
            if (source->ports_.member->isMember()) {
                source->subscribeToProduct(product);
                return;
            }
            auto screen = source->viewController();
            if (!screen)
                return;
            LRVRegistrationNavigationController::showFromViewController(
                presenterOver(screen), 20, [weak, product] {
                    auto source = weak.lock();
                    if (source && source->ports_.member->isMember())
                        source->subscribeToProduct(product);
                });
        },
        [](const foundation::Error& error) { showErrorOverlay(error); });
}

// Used for two cases: the balance test before spending, and a refusal by the transaction. Only the
// second is logged, with one stamp for the alert and one for the button chosen. missing is in
// whole points.
void LRVHookProductsDataSource::showShortageAlert(double missing, bool afterTransaction,
                                                  const Product& product) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, localizedString("REWARD_LIMITED_ALERT_POINT_DESCRIPTION3"), std::nullopt,
        pointLine(localizedString("REWARD_LIMITED_ALERT_POINT_TITLE2"), missing));
    alert->setTopImage(graphics::Image::named("s_limited_contents_alert_shortage.png"));
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    // Built once and copied into both buttons, so the alert's stamp and the button's carry the
    // same balance even if it changes in between. The log is captured beside it, so stamping does
    // not depend on this object still being there; opening the point offers does.
    const Json attributes = productAttributes(*product, true);
    auto log = ports_.usageLog;
    alert->addCancelButtonWithTitle(localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE"),
                                    [afterTransaction, attributes, log](KVTCustomAlertView&) {
                                        if (afterTransaction)
                                            log->stamp(UsageEvent::PointShortageCloseTapped,
                                                       attributes);
                                    });
    alert->addButtonWithTitle(localizedString("OTHER_MENU_TITLE_REWARD_POINTGET"),
                              [weak, afterTransaction, attributes, log](KVTCustomAlertView&) {
                                  if (afterTransaction)
                                      log->stamp(UsageEvent::PointShortageGetTapped, attributes);
                                  if (auto source = weak.lock())
                                      source->openPointGetViewForMembers();
                              });
    alert->showWithMaskType(1);
    if (afterTransaction)
        log->stamp(UsageEvent::PointShortageAlertShown, attributes);
}

void LRVHookProductsDataSource::showNeedUpdatePopUp(const Product& product) {
    // Other product types leave the message unset, and the alert has only its picture and buttons.
    std::optional<std::string> message;
    if (product->isProductTypeRewardSubscribe())
        message = localizedString("REWARD_NEED_UPDATE_ALERT_TITLE_SUBSCRIBE");
    else if (product->isProductTypeRewardPurchase())
        message = localizedString("REWARD_NEED_UPDATE_ALERT_TITLE_PURCHASE");
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->setTopImage(graphics::Image::named("icon120.png"));
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    alert->addCancelButtonWithTitle(localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE"), nullptr);
    alert->addButtonWithTitle(
        localizedString("REWARD_NEED_UPDATE_ALERT_GO_TO_STORE"), [weak](KVTCustomAlertView&) {
            if (auto source = weak.lock())
                source->ports_.system->openURL(
                    source->ports_.configuration->string("shop.storePageURL", Rovinel::storeURL()));
        });
    alert->showWithMaskType(1);
}

// Questionnaire products.

void LRVHookProductsDataSource::subscribeToProduct(const Product& product) {
    // Leads up to a subscription in steps: the survey check, a confirmation, then the request or a
    // further screen. The overlay raised here stays up through the check and the thumbnail load.
    showBusyOverlay();
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    // The confirmation waits for the thumbnail load, whichever way it ends.
    auto confirm = [product](const std::string& message, std::function<void()> next) {
        auto show = [product, message, next] {
            ui::ProgressOverlay::dismiss();
            auto alert = KVTCustomAlertView::alertViewWithTitle(product->productName(), message);
            alert->addCancelButtonWithTitle(localizedString("ACTION_SHEET_MENU_CANCEL"), nullptr);
            alert->addButtonWithTitle(localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMBUTTON"),
                                      [next](KVTCustomAlertView&) { next(); });
            alert->showWithMaskType(1);
        };
        product->loadThumbnailImageWithCompletion(
            [show](LRVHookProduct::ImagePtr, const std::string&) { show(); },
            [show](const foundation::Error&) { show(); });
    };
    // The check ends in one of four ways: survey complete, then subscribe; the survey input
    // screen; the email start screen; or an error. The first three ask for confirmation before
    // anything is sent or opened. products is captured by itself, so a confirmed subscription is
    // sent even if the profile has closed; only the completion screen needs the profile.
    LRVAccountManager::checkSNSAccountIfGRIDSurveyCompletedWithCompletion(
        [confirm, product, weak, products = ports_.products] {
            confirm(localizedString("RIDD_PRODUCTSUBSCRIBE_SURVEYCOMPLETE_CONFIRMDIALOG"),
                    [product, weak, products] {
                        showBusyOverlay();
                        products->subscribe(
                            product,
                            [product, weak] {
                                ui::ProgressOverlay::dismiss();
                                auto source = weak.lock();
                                if (!source)
                                    return;
                                source->presentWrapped(
                                    std::make_shared<LRVProductSubscriptionCompleteViewController>(
                                        product, source->dismissingCompletion(), source->ports_));
                            },
                            [](const foundation::Error& error) { showErrorOverlay(error); });
                    });
        },
        [confirm, product, weak] {
            confirm(localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMDIALOG"), [product, weak] {
                if (auto source = weak.lock())
                    source->presentWrapped(
                        LRVGRIDSurveyInputViewController::initForOldUserWithProduct(
                            product, source->dismissingCompletion(), source->ports_));
            });
        },
        [confirm, product, weak] {
            confirm(localizedString("RIDD_PRODUCTSUBSCRIBE_CONFIRMDIALOG"), [product, weak] {
                if (auto source = weak.lock())
                    source->presentEmailStart(product);
            });
        },
        [](const foundation::Error& error) { showErrorOverlay(error); });
}

void LRVHookProductsDataSource::presentEmailStart(const Product& product) {
    presentWrapped(std::make_shared<LRVProductSubscriptionEmailStartViewController>(
        product, dismissingCompletion(), ports_));
}

// Handed to the presented screens as their way to close. It holds the profile's screen, not this
// object, so it works after the data source is gone; the product passed in is not used. The screen
// is looked up now, so build this while the profile still has one.
std::function<void(const LRVHookProductsDataSource::Product&)>
LRVHookProductsDataSource::dismissingCompletion() {
    std::weak_ptr<ui::ViewController> weakScreen = viewController();
    return [weakScreen](const Product&) {
        if (auto screen = weakScreen.lock())
            screen->dismissViewControllerAnimated(true);
    };
}

// A missing profile or screen drops the request silently, so callers need not test what they pass.
void LRVHookProductsDataSource::presentWrapped(const std::shared_ptr<ui::ViewController>& screen) {
    auto profile = viewController();
    if (!profile || !screen)
        return;
    profile->presentViewController(LRVUtilities::wrapInLightNavigationController(screen), true);
}

// Spending points.

void LRVHookProductsDataSource::purchaseRewardProduct(const Product& product) {
    // Nothing is spent until the member presses the second button. lottery picks the wording of
    // both the question and that button.
    const bool lottery = product->isProductTypeRewardSubscribe();
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt,
        withName(lottery ? "REWARD_LIMITED_ALERT_POINT_DESCRIPTION1"
                         : "REWARD_LIMITED_ALERT_POINT_DESCRIPTION2",
                 *product),
        product->popupAnnotation(),
        pointLine(localizedString("REWARD_LIMITED_ALERT_POINT_TITLE1"),
                  product->requirePoint().value_or(0)));
    if (auto icon = product->alertIconImage())
        alert->setTopImage(*icon);
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    alert->addCancelButtonWithTitle(localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE"), nullptr);
    alert->addButtonWithTitle(
        localizedString(lottery ? "REWARD_LIMITED_TAB_BUTTON1" : "REWARD_LIMITED_TAB_BUTTON5"),
        [weak, product](KVTCustomAlertView&) {
            auto source = weak.lock();
            if (!source)
                return;
            // Stamped before the transaction starts, so the logged balance is the one before
            // spending.
            source->ports_.usageLog->stamp(UsageEvent::PointUseTapped,
                                           source->productAttributes(*product));
            source->purchaseRewardProductStartTransaction(product);
        });
    alert->showWithMaskType(1);
    ports_.usageLog->stamp(UsageEvent::PointUseAlertShown, productAttributes(*product));
}

void LRVHookProductsDataSource::purchaseRewardProductStartTransaction(const Product& product) {
    showBusyOverlay();
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    // Three endings by position: the points are spent, the balance is too low, or an error. On
    // success the overlay stays up until the reload has ended, and showAfterPurchasedAlertView
    // takes it down.
    LRVRewardTransactionManager::startTransactionWithProduct(
        product, ports_.products->buyer(),
        [weak, product](const Product&, auto, auto, auto, auto, int) {
            auto source = weak.lock();
            if (!source)
                return;
            // The reload comes first so the rows show the state after spending by the time the
            // alert opens. If it fails the points are still spent, so its failure handler reports
            // success, not the error.
            source->ports_.products->reload(
                source->hookProductList(),
                [weak, product] {
                    auto source = weak.lock();
                    if (!source)
                        return;
                    // The spent product's row changes its look; the reload finds the
                    // product unchanged (the spending answer already set its status), so
                    // the list tells no one.
                    source->heights_.clear();
                    if (auto table = source->tableView())
                        table->reloadData();
                    source->showAfterPurchasedAlertView(product);
                },
                [product](const foundation::Error&) {
                    ui::ProgressOverlay::showSuccessWithStatus(
                        withName(product->isProductTypeRewardSubscribe()
                                     ? "REWARD_LIMITED_ALERT_POINT_DESCRIPTION4"
                                     : "REWARD_LIMITED_ALERT_POINT_DESCRIPTION5",
                                 *product));
                });
            // Stamped as soon as the transaction has succeeded, without waiting for the reload, so
            // a failed reload does not lose them.
            auto& log = *source->ports_.usageLog;
            log.stamp(UsageEvent::PointUseCompleted, source->productAttributes(*product));
            log.stamp(UsageEvent::PointsSpent, source->productAttributes(*product));
        },
        [weak, product](std::optional<double> point, std::optional<double> requiredPoint) {
            ui::ProgressOverlay::dismiss();
            // The figures come from the transaction's answer, not from the balance held here: 300
            // required and 120 held give 180. Absent values count as 0.
            if (auto source = weak.lock())
                source->showShortageAlert(
                    static_cast<double>(wholePoints(requiredPoint) - wholePoints(point)), true,
                    product);
        },
        [weak](const foundation::Error& error) {
            // The rows are drawn afresh after a failure as well, so a status that the attempt
            // changed on the product does not stay hidden behind an old row or height.
            showErrorOverlay(error);
            if (auto source = weak.lock(); source && source->tableView()) {
                source->heights_.clear();
                source->tableView()->reloadData();
            }
        });
}

void LRVHookProductsDataSource::showAfterPurchasedAlertView(const Product& product) {
    // The overlay from the start of the transaction is still up and must go before the alert.
    ui::ProgressOverlay::dismiss();
    const bool lottery = product->isProductTypeRewardSubscribe();
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        withName(lottery ? "REWARD_LIMITED_ALERT_POINT_DESCRIPTION4"
                         : "REWARD_LIMITED_ALERT_POINT_DESCRIPTION5",
                 *product),
        lottery ? localizedString("REWARD_LIMITED_ALERT_TITLE_TWEET") : std::string());
    alert->setTopImage(graphics::Image::named(lottery
                                                  ? "s_limited_contents_alert_icon_type_lottery_A"
                                                  : "s_limited_contents_alert_icon_type_purchase"));
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    alert->addCancelButtonWithTitle(localizedString("APPIRATER_NEW_NO_BUTTON"), nullptr);
    alert->addButtonWithTitle(localizedString("SNS_POST_ACTIONSHEET_BUTTON_3"),
                              [weak, product](KVTCustomAlertView&) {
                                  if (auto source = weak.lock())
                                      source->tweetProduct(product);
                              });
    alert->showWithMaskType(1);
}

void LRVHookProductsDataSource::tweetProduct(const Product& product) {
    // The sheet is presented from the root screen, so the profile need not be in front. Without a
    // root or a compose sheet the tap has no effect.
    auto root = ports_.system->rootScreen();
    auto sheet =
        ui::ComposeViewController::composeViewControllerForServiceType(ui::kServiceTypeTwitter);
    if (!root || !sheet)
        return;
    sheet->setInitialText(withName(product->isProductTypeRewardSubscribe()
                                       ? "REWARD_LIMITED_TWEET_TEXT_SUBSCRIBED"
                                       : "REWARD_LIMITED_TWEET_TEXT_PURCHASED",
                                   *product));
    sheet->addURL(productPageURL(*product));
    if (auto image = product->cachedDisplayImage())
        sheet->addImage(*image);
    std::weak_ptr<ui::ViewController> weakRoot = root;
    // The sheet closes on every result, but only Done is followed by the success message. The root
    // is held weakly, as it holds the sheet while the sheet holds this handler.
    sheet->setCompletionHandler([weakRoot](ui::ComposeViewControllerResult result) {
        if (result == ui::ComposeViewControllerResult::Done)
            ui::ProgressOverlay::showSuccessWithStatus(
                localizedString("REWARD_LIMITED_ALERT_TITLE_TWEETED"));
        if (auto root = weakRoot.lock())
            root->dismissViewControllerAnimated(true);
    });
    root->presentViewController(sheet, true);
}

// Getting points.

void LRVHookProductsDataSource::rewardPointViewDidTapPointGetButton() {
    openPointGetViewForMembers();
}

void LRVHookProductsDataSource::openPointGetViewForMembers() {
    // Members go straight on; others sign up first and reach the offers only if they became
    // members. The shortage alert and the point view's button both come through here, so neither
    // tests membership itself.
    if (ports_.member->isMember()) {
        openPointGetView();
        return;
    }
    auto screen = viewController();
    if (!screen)
        return;
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    LRVRegistrationNavigationController::showFromViewController(presenterOver(screen), 20, [weak] {
        auto source = weak.lock();
        if (source && source->ports_.member->isMember())
            source->openPointGetView();
    });
}

void LRVHookProductsDataSource::openPointGetView() {
    auto screen = viewController();
    if (!screen)
        return;
    auto navigation = LRVRewardItemsViewController::navigationControllerFromStoryboard();
    if (!navigation || navigation->viewControllers().empty())
        return;
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    // The first screen must accept its way to close before it is shown. If it refuses, nothing is
    // presented and no stamp is made.
    if (!ScreenHandOver::give(*navigation->viewControllers().front(),
                              RewardItemsHandOver{[weakScreen] {
                                  if (auto profile = weakScreen.lock())
                                      profile->dismissViewControllerAnimated(true);
                              }}))
        return;
    // typeid on the dereferenced pointer gives the run-time class, so the log names the actual
    // screen, not ui::ViewController.
    ports_.usageLog->stamp(UsageEvent::PointOffersShown,
                           Json{{"from_view", LRVUtilities::className(typeid(*screen))}});
    screen->presentViewController(navigation, true);
}

// Use.

void LRVHookProductsDataSource::hookCellDidSelectUse(const Product& product) {
    if (!product)
        return;
    showBusyOverlay();
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    // The product is checked again before use, and the one that comes back is passed on, not the
    // one tapped.
    LRVRewardTransactionManager::checkRewardProductStatus(
        product, ports_.products->buyer(),
        [weak](const Product& checked) {
            ui::ProgressOverlay::dismiss();
            auto source = weak.lock();
            // Use has an effect only for type 4 with a contents address; for other products the
            // overlay just goes away.
            if (source && checked && checked->productType() == 4 && checked->contentsUrl())
                source->showWallParperDownloadPopUp(checked);
        },
        [](std::optional<double>, std::optional<double>) {
            // Both point values are ignored: use has no shortage alert, so this answer ends in the
            // general text for error 0.
            ui::ProgressOverlay::showErrorWithStatus(LRVInternalError::errorDescription(0));
        },
        [](const foundation::Error& error) { showErrorOverlay(error); });
}

void LRVHookProductsDataSource::showWallParperDownloadPopUp(const Product& product) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(
        std::nullopt, withName("REWARD_WALL_PAPER_ALERT_DOWNLOAD_TITLE", *product));
    if (auto icon = product->alertIconImage())
        alert->setTopImage(*icon);
    std::weak_ptr<LRVHookProductsDataSource> weak = selfPointer();
    alert->addCancelButtonWithTitle(localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE"), nullptr);
    alert->addButtonWithTitle(localizedString("REWARD_WALL_PAPER_ALERT_DOWNLOAD_BUTTON"),
                              [weak, product](KVTCustomAlertView&) {
                                  if (auto source = weak.lock())
                                      source->downloadWallParper(product);
                              });
    alert->showWithMaskType(1);
}

void LRVHookProductsDataSource::downloadWallParper(const Product& product) {
    ui::ProgressOverlay::showWithStatus(localizedString("REWARD_WALL_PAPER_DOWNLOADING"),
                                        ui::ProgressOverlayMaskType::None);
    // The product keeps its handlers: they must not hold the product in turn.
    const std::string saved = withName("REWARD_WALL_PAPER_DOWNLOADED", *product);
    // The success handler needs only the text built above, so its alert appears even if the
    // profile has closed. The product must still exist when the save ends, or neither handler is
    // called.
    product->saveWallPaperToCameraRoll(
        [saved] {
            ui::ProgressOverlay::dismiss();
            auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, saved);
            alert->addCancelButtonWithTitle(localizedString("REWARD_POINTGET_CELL_BUTTON_CLOSE"),
                                            nullptr);
            alert->showWithMaskType(1);
        },
        [](const foundation::Error& error) { showErrorOverlay(error); });
}

// Links and layout.

void LRVHookProductsDataSource::hookCellDidSelectGuidelineURL(const std::string& url) {
    auto screen = viewController();
    if (!screen)
        return;
    std::weak_ptr<ui::ViewController> weakScreen = screen;
    auto page = std::make_shared<LRVWebViewController>(url, true, [weakScreen] {
        if (auto screen = weakScreen.lock())
            screen->dismissViewControllerAnimated(true);
    });
    page->setTitle(localizedString("RIDD_PROFILE_GUIDELINE_BUTTON_TITLE"));
    screen->presentViewController(LRVUtilities::wrapInLightNavigationController(page), true);
    // Stamped only on a seller's profile, as with the apply tap; elsewhere the page opens without
    // an entry in the log.
    if (isSellerProfile())
        ports_.usageLog->stamp(UsageEvent::ShopGuidelineTapped, userStatusAttributes());
}

void LRVHookProductsDataSource::hookCellDidSelectHashTag(const std::string& hashtag) {
    auto screen = viewController();
    // The list is pushed, not presented, so a screen outside a navigation controller cannot open
    // it.
    if (hashtag.empty() || !screen || !screen->navigationController())
        return;
    auto list = BaseScreenSupport::instantiate(TimelineScenes::kStoryboardName,
                                               TimelineScenes::kLikePostIdentifier);
    if (!list || !ScreenHandOver::give(*list, LikePostHandOver{hashtag}))
        return;
    screen->navigationController()->pushViewController(list, true);
}

void LRVHookProductsDataSource::profileInfoDidSelectHashtag(const std::string& hashtag) {
    hookCellDidSelectHashTag(hashtag);
}

// Only this product's cached height is dropped. Without that the row's reload would find product
// and width unchanged and return the old height. A cell that is no longer in the table has no
// index path and is left alone.
void LRVHookProductsDataSource::hookCellDidChangeLayout(LRVHookItemCell& cell) {
    auto table = tableView();
    if (!table)
        return;
    auto indexPath = table->indexPathForCell(&cell);
    if (!indexPath)
        return;
    // The picture arrived: the row's height is measured again.
    if (auto product = cell.hookProduct())
        heights_.erase(product.get());
    // The reload runs later, when the table may be gone: hence the weak pointer and the copied
    // row, with no use of the cell by then.
    std::weak_ptr<ui::TableView> weakTable = table;
    const ui::IndexPath row = *indexPath;
    // Not inside the cell's own layout pass.
    foundation::dispatch::main([weakTable, row] {
        if (auto table = weakTable.lock())
            table->reloadRowsAtIndexPaths({row}, ui::TableViewRowAnimation::Fade);
    });
}
