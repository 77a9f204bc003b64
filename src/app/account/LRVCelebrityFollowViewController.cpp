/*
 * Lists suggested members with tick boxes and, on the finish tap, has the ticked ones followed and
 * closes the registration flow. The view is built first, then the data source is made and attached
 * to the table, and each appearance starts a load whose completion refreshes the table and raises
 * an alert. The ticks live in the Celebrity objects that the data source holds, so the finish tap
 * reads them there and not from the cells. The data source exists only between viewDidLoad and
 * viewDidUnload, which is why loading and finishing both test for it.
 */
#include "app/account/LRVCelebrityFollowViewController.h"

#include <string>
#include <vector>

#include "app/account/Celebrity.h"
#include "app/account/LRVCelebrityDataSource.h"
#include "app/account/LRVCelebrityTableViewCell.h"
#include "app/social/LRVRegistrationNavigationController.h"
#include "app/support/ErrorManager.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

using foundation::localizedString;

// Height kept free below the table. The 44-high button starts 10 into it, which leaves 64 - 10 -
// 44 = 10 under the button.
constexpr double kFinishBarHeight = 64;

// Where the application was downloaded from, as the stamps carry it; `none` when unknown.
Json userSource(AccountPorts::Registration& registration, const Json& none) {
    // The fallback is the caller's choice because the two stamps differ: the alert's sends the
    // number 0, the finish tap's a string.
    auto source = registration.downloadCelebrity();
    return source ? Json(*source) : none;
}

// Needs nothing from the screen, so it can serve as a failure handler that runs after the screen
// has gone.
void showMappedError(const foundation::Error& error) {
    ui::ProgressOverlay::showErrorWithStatus(
        ErrorManager::getErrorMessage(ErrorManager::getErrorCode(error)));
}

}  // namespace

LRVCelebrityFollowViewController::LRVCelebrityFollowViewController(AccountPorts ports)
    : ports_(std::move(ports)) {}

LRVCelebrityFollowViewController::~LRVCelebrityFollowViewController() = default;

void LRVCelebrityFollowViewController::loadView() {
    auto root = makeRootView(graphics::Color::rgb255(240, 240, 240));
    ui::Rect bounds = root->bounds();

    // These frames are provisional: they ignore the bars at the top, which viewDidLayoutSubviews
    // takes into account.
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, bounds.width(), bounds.height() - kFinishBarHeight},
        ui::TableViewStyle::Plain);
    tableView_->setRowHeight(LRVCelebrityTableViewCell::kRowHeight);
    tableView_->setBackgroundColor(graphics::Color::white());
    tableView_->registerPrototype(LRVCelebrityDataSource::kCellIdentifier, [] {
        return std::make_shared<LRVCelebrityTableViewCell>(LRVCelebrityDataSource::kCellIdentifier);
    });
    root->addSubview(tableView_);

    finishButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    finishButton_->setFrame({20, bounds.height() - kFinishBarHeight + 10, bounds.width() - 40, 44});
    finishButton_->setBackgroundImage(graphics::Image::named("c_welcome_btn_lirvane_ON.png"),
                                      ui::ControlStateNormal);
    finishButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(16));
    finishButton_->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    finishButton_->setTitle(localizedString("SNSWELCOME_BULKFOLLOW_FINISH_BUTTON"),
                            ui::ControlStateNormal);
    finishButton_->addTarget(this, &LRVCelebrityFollowViewController::tapFinishButton,
                             ui::ControlEventTouchUpInside);
    root->addSubview(finishButton_);
}

void LRVCelebrityFollowViewController::viewDidLoad() {
    LRVSNSViewController::viewDidLoad();
    setTitle(localizedString("NAVIGATIONBAR_TITLE_SNSSETTING_USERFOLLOW"));
    // Made here and not in the constructor because viewDidUnload drops it; a view that is loaded
    // again gets a fresh one.
    dataSource_ = std::make_shared<LRVCelebrityDataSource>(ports_);
    tableView_->setDataSource(dataSource_);
}

void LRVCelebrityFollowViewController::viewWillAppear(bool animated) {
    LRVSNSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    // Coming back to the screen loads again, and a load that succeeds raises the alert again.
    loadCelebrities();
}

void LRVCelebrityFollowViewController::viewDidLayoutSubviews() {
    LRVSNSViewController::viewDidLayoutSubviews();
    ui::Rect bounds = view()->bounds();
    double top = topBarsHeight();
    // In a view 568 high with 64 of bars, the table is 568 - 64 - 64 = 440 high and ends at 504;
    // the button then runs from 514 to 558.
    tableView_->setFrame({0, top, bounds.width(), bounds.height() - top - kFinishBarHeight});
    finishButton_->setFrame({20, bounds.height() - kFinishBarHeight + 10, bounds.width() - 40, 44});
}

void LRVCelebrityFollowViewController::viewDidUnload() {
    // From here on loadCelebrities returns at once, and a finish tap closes the flow without a
    // request.
    dataSource_.reset();
    LRVSNSViewController::viewDidUnload();
}

void LRVCelebrityFollowViewController::loadCelebrities() {
    if (!dataSource_)
        return;
    // The load may outlast the screen. A weak pointer lets the screen go, and the handler then
    // does nothing.
    std::weak_ptr<LRVCelebrityFollowViewController> weak = self<LRVCelebrityFollowViewController>();
    dataSource_->loadWithCompleteHandler(
        [weak] {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->tableView_->reloadData();
            // One friend among the suggestions is enough for the friends' text; an empty list gets
            // the other one.
            bool withFriends = false;
            for (const auto& celebrity : screen->dataSource_->celebrityList())
                withFriends = withFriends || celebrity->isFriend();
            auto alert = KVTCustomAlertView::alertViewWithTitle(
                std::nullopt,
                localizedString(withFriends ? "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_WITHFRIENDS"
                                            : "SNSWELCOME_BULKFOLLOW_CUSTOMALERT_MSG_NOFRIENDS"));
            alert->setUseBackgroundTapCloser(true);
            // Read now and copied into the handler together with the log and registration
            // pointers, so that the stamp does not depend on the screen still being there.
            long viewType = screen->previousViewType();
            alert->addCancelButtonWithTitle(
                localizedString("SNSWELCOME_BULKFOLLOW_CUSTOMALERT_BTN_TEXT"),
                [viewType, log = screen->ports_.log,
                 registration = screen->ports_.registration](KVTCustomAlertView&) {
                    // Sent when the button's handler runs, not at the moment the alert goes up.
                    log->stamp(UsageEvent::TutorialCelebrityAlertShown,
                               Json{{"view_type", viewType},
                                    {"user_source", userSource(*registration, Json(0))},
                                    {"user_source_url", registration->downloadURL().value_or("")}});
                });
            alert->showWithMaskType(1);
        },
        showMappedError);
}

void LRVCelebrityFollowViewController::tapFinishButton(const std::shared_ptr<ui::Button>&) {
    // Stops a second tap from sending the request twice. Only the failure handler below enables
    // the button again, since success closes the flow.
    finishButton_->setEnabled(false);
    ui::ProgressOverlay::showWithMaskType(ui::ProgressOverlayMaskType::Black);
    std::vector<std::string> unticked;
    if (dataSource_) {
        // A member without an identifier adds an empty entry, so the count stays right: 12, none
        // and 34 give a count of 3 and the text "12,,34".
        for (const auto& celebrity : dataSource_->celebrityList()) {
            if (!celebrity->isSelected())
                unticked.push_back(celebrity->identifier().value_or(""));
        }
    }
    auto& registration = *ports_.registration;
    Json data = {{"view_type", previousViewType()},
                 {"unfollow_count", unticked.size()},
                 {"user_source", userSource(registration, Json(""))},
                 {"user_source_url", registration.downloadURL().value_or("")}};
    // With everybody still ticked the key is left out, while the count is sent as 0.
    if (!unticked.empty())
        data["unfollow_id"] = foundation::text::join(unticked, ",");
    // Stamped before the request goes out, so the tap is recorded whatever comes of it.
    ports_.log->stamp(UsageEvent::TutorialFollowTapped, data);

    std::weak_ptr<LRVCelebrityFollowViewController> weak = self<LRVCelebrityFollowViewController>();
    // Captures nothing, so the overlay and the flow are closed even if the screen has gone by
    // then.
    auto finished = [] {
        ui::ProgressOverlay::dismiss();
        LRVRegistrationNavigationController::dismiss();
    };
    // Without a data source there is nobody to follow, and the member must still get out of the
    // registration.
    if (!dataSource_) {
        finished();
        return;
    }
    dataSource_->sendFollowsWithCompleteHandler(finished, [weak](const foundation::Error& error) {
        // The error is shown in any case; only enabling the button needs the screen.
        showMappedError(error);
        if (auto screen = weak.lock())
            screen->finishButton_->setEnabled(true);
    });
}
