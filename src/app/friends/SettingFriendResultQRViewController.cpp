/*
 * Shows the member whose account info lies in user defaults under the reader screen's key, and
 * sends a follow for that member as soon as the view has loaded. viewDidLoad copies the info into
 * accountInfo_, which the table row and the profile link then read. From there it stops at a title
 * when the member is already followed, shows an alert when no usable member is stored, or sends
 * the follow and sets the title from the outcome. Retake goes back one screen in the navigation
 * stack, while close goes back to the own-code screen.
 */
#include "app/friends/SettingFriendResultQRViewController.h"

#include "app/friends/FriendSearchSupport.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/SettingFriendReadQRViewController.h"
#include "app/service/MemberRelations.h"
#include "app/service/User.h"
#include "app/social/SettingFriendDetailViewCell.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TableView.h"

namespace {

namespace json = foundation::json;
using ui::Rect;

// The table starts 16 below this, at 80, and its single 44-high row ends at 124. The retake button
// follows 32 lower, at 156.
constexpr double kResultTop = 64;
constexpr double kRowHeight = 44;
// The own-code screen's place in the find-friends stack.
constexpr std::size_t kOwnCodeIndex = 2;

}  // namespace

// Starts with an empty object rather than a null pointer, so accountInfo() can be called before
// viewDidLoad has read the stored info.
SettingFriendResultQRViewController::SettingFriendResultQRViewController(const FriendsPorts& ports)
    : relations_(ports.relations),
      log_(ports.usageLog),
      icons_(ports.icons),
      accountInfo_(std::make_unique<Json>(Json::object())) {}

// Defined here because the header sees Json through JsonFwd.h, and unique_ptr needs the complete
// type at the point where it deletes the object.
SettingFriendResultQRViewController::~SettingFriendResultQRViewController() = default;

void SettingFriendResultQRViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const double width = root->bounds().width();
    auto table = std::make_shared<ui::TableView>(Rect(0, kResultTop + 16, width, kRowHeight),
                                                 ui::TableViewStyle::Plain);
    table->setScrollEnabled(false);
    // The factory runs under the same identifier that tableViewCellForRowAtIndexPath dequeues
    // with. The two must stay equal, or the row finds no prototype.
    table->registerPrototype(FriendSearchSupport::kFriendCell, [] {
        return std::make_shared<SettingFriendDetailViewCell>(ui::TableViewCellStyle::Default,
                                                             FriendSearchSupport::kFriendCell);
    });
    root->addSubview(table);
    resultTableView_ = table;

    auto retake =
        std::make_shared<ui::Button>(Rect(40, kResultTop + 16 + kRowHeight + 32, width - 80, 44));
    retake->setBackgroundImage(graphics::Image::named("btn_following02.png")
                                   .resizableImage({0, 6, 0, 6}, graphics::ResizingMode::Stretch),
                               ui::ControlStateNormal);
    retake->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    retake->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    retake->setTitle(foundation::localizedString("SETTING_FRIEND_RESULT_QR_RETAKE_BTN_TEXT"),
                     ui::ControlStateNormal);
    retake->addTarget(this, &SettingFriendResultQRViewController::tapRetakeBtn,
                      ui::ControlEventTouchUpInside);
    root->addSubview(retake);
    retakeButton_ = retake;
}

void SettingFriendResultQRViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    auto self = this->self<SettingFriendResultQRViewController>();
    if (auto table = resultTableView()) {
        table->setDataSource(self);
        table->setDelegate(self);
    }
    // A missing value becomes a null Json, and like any other non-object it is replaced by an
    // empty object. The later lookups then find no keys instead of meeting an unexpected type.
    const Json stored = foundation::UserDefaults::standard()
                            .objectForKey(SettingFriendReadQRViewController::kAccountInfoKey)
                            .value_or(Json());
    *accountInfo_ = stored.is_object() ? stored : Json::object();
    // Null when the stored info has no identifier. It is tested before each use below, and it must
    // be looked up after accountInfo_ has been assigned.
    const Json* identifier = json::get(*accountInfo_, "identifier");
    // Stamped before the branches, so the event is logged for an already followed member and for
    // unusable info as well.
    log_->stamp(UsageEvent::QRCodeFound,
                identifier ? Json{{"user_id", *identifier}} : Json::object());
    // Returning here keeps a second follow request from being sent for someone the member already
    // follows.
    if (json::boolean(*accountInfo_, "follow")) {
        setTitle(foundation::localizedString("SETTING_FRIEND_RESULT_QR_TITLE_ALREADY"));
        return;
    }
    // Two cases end in the alert: no identifier in the info, or a dictionary that User does not
    // accept.
    auto user = identifier ? User::initWithDictionary(*accountInfo_) : nullptr;
    if (!user) {
        auto alert = KVTCustomAlertView::alertViewWithTitle(
            std::nullopt, foundation::localizedString("SETTING_FRIEND_RESULT_QR_GET_INFO_FAIL"));
        alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
        alert->showWithMaskType(1);
        return;
    }
    ui::ProgressOverlay::show();
    // The request can finish after the screen has been closed. The callbacks hold a weak
    // reference, so they neither keep the screen alive nor touch it once it is gone.
    std::weak_ptr<SettingFriendResultQRViewController> weak = self;
    relations_->sendFollow(
        true, *user,
        [weak](bool, std::int64_t) {
            // The title, bars and overlay are changed on the main queue. The weak reference is
            // locked there and not earlier, since the screen may go away while the block waits.
            foundation::dispatch::main([weak] {
                auto screen = weak.lock();
                if (screen) {
                    screen->setTitle(foundation::localizedString("SETTING_FRIEND_RESULT_QR_TITLE"));
                    // Called by hand to put the navigation bar and tab bar back in their shown
                    // state, without animation.
                    screen->viewWillAppear(false);
                }
                // Outside the check on the screen, so the overlay comes down even when the screen
                // has already been closed.
                ui::ProgressOverlay::dismiss();
            });
        },
        [weak](const foundation::Error& error) {
            // The error is shown whether or not the screen still exists; the title and bars are
            // touched only if it does.
            FriendSearchSupport::showCodeError(error);
            if (auto screen = weak.lock()) {
                screen->setTitle(
                    foundation::localizedString("SETTING_FRIEND_RESULT_QR_TITLE_FAIL"));
                screen->viewWillAppear(false);
            }
        });
}

// Besides the normal appearance, both follow callbacks run this again, so everything in it must
// stand being repeated on a visible screen.
void SettingFriendResultQRViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    FriendSearchSupport::showMainTabBar(*this);
}

long SettingFriendResultQRViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return 1;
}

double SettingFriendResultQRViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath&) {
    return kRowHeight;
}

// Fills the row from accountInfo_ alone. Keys that are absent leave the matching part of the cell
// as the prototype made it, except for the picture, which gets a stock image.
std::shared_ptr<ui::TableViewCell>
SettingFriendResultQRViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SettingFriendDetailViewCell>(
        tableView.dequeueReusableCellWithIdentifier(FriendSearchSupport::kFriendCell, indexPath));
    if (!cell)
        return tableView.dequeueReusableCellWithIdentifier(FriendSearchSupport::kFriendCell,
                                                           indexPath);
    if (auto icon = json::optionalString(*accountInfo_, "iconFile"); icon && !icon->empty()) {
        // The icon comes through the image cache, never read on the main thread.
        std::weak_ptr<SettingFriendDetailViewCell> weakCell = cell;
        // A picture that is already at hand comes back as the return value and is set at once; one
        // that arrives later comes through the callback. The callback holds the cell weakly, so a
        // pending icon does not keep it alive.
        auto cached = icons_->icon(*icon, [weakCell](FriendsPorts::Icons::Picture image) {
            auto cell = weakCell.lock();
            if (cell)
                if (auto picture = cell->userPicture())
                    picture->setImage(*image);
        });
        if (cached)
            if (auto picture = cell->userPicture())
                picture->setImage(*cached);
    } else if (auto picture = cell->userPicture()) {
        // Reached when iconFile is absent or an empty string.
        picture->setImage(graphics::Image::named("info_img_account_photo.png"));
    }
    if (auto name = json::optionalString(*accountInfo_, "displayName")) {
        if (auto label = cell->userName())
            label->setText(*name);
        if (auto info = cell->infoBtn())
            info->setAccessibilityLabel(*name);
    }
    // The search screen uses this button for following. Here viewDidLoad sends the follow itself,
    // so the row needs no button for it.
    if (auto button = cell->userBtn())
        button->setHidden(true);
    return cell;
}

// Opens the profile from a User built with the identifier alone; the name and icon in the stored
// info are not passed on. Without an identifier the number used is 0.
void SettingFriendResultQRViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json* identifier = json::get(*accountInfo_, "identifier");
    FriendSearchSupport::pushProfile(
        *this, User::initWithDictionary(
                   Json{{"identifier", identifier ? json::integerFromValue(identifier) : 0}}));
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SettingFriendResultQRViewController::tapRetakeBtn(const std::shared_ptr<ui::Button>&) {
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// Jumps over the screens above the own-code screen. With five screens on the stack, the entry at
// index 2 is shown and the two above it are dropped; with two screens, index 2 does not exist and
// the root is shown instead.
void SettingFriendResultQRViewController::tapCloseBtn(const std::shared_ptr<ui::Object>&) {
    auto navigation = navigationController();
    if (!navigation)
        return;
    const auto& stack = navigation->viewControllers();
    // The size is checked first because indexing past the end of the stack would be undefined
    // behaviour.
    if (stack.size() > kOwnCodeIndex)
        navigation->popToViewController(stack[kOwnCodeIndex], true);
    else
        navigation->popToRootViewControllerAnimated(true);
}
