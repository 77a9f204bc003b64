/*
 * Shows the signed-in member's own identifier as a QR code and leads on to the screen that reads
 * another member's code. loadView lays out the texts, code panel and button, viewDidLoad fills in
 * the texts, and viewWillAppear draws the code anew each time the screen comes up. A tap on the
 * read button puts up a progress overlay, and a short moment later performs the segue, during
 * which the tab bar is hidden. viewWillAppear shows the tab bar again on return.
 */
#include "app/friends/SettingFriendSearchQRViewController.h"

#include "app/friends/FriendSearchSupport.h"
#include "app/friends/FriendsPorts.h"
#include "app/friends/QREncodeHelper.h"
#include "app/friends/QREncoder.h"
#include "app/service/SignedInMember.h"
#include "app/uikit/MainTabNavigation.h"
#include "app/usage/UsageLogPort.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

using graphics::Color;
using graphics::Font;
using ui::Rect;

// The code's module count at version 2 and its pixels per module.
constexpr double kCodeSide = 25 * QREncodeHelper::kModulePixels;

}  // namespace

SettingFriendSearchQRViewController::SettingFriendSearchQRViewController(const FriendsPorts& ports)
    : member_(ports.member), log_(ports.usageLog) {}

void SettingFriendSearchQRViewController::loadView() {
    SNSBaseViewController::loadView();
    auto root = view();
    const double width = root->bounds().width();

    auto top = std::make_shared<ui::Label>(Rect(20, 80, width - 40, 40));
    top->setFont(Font::systemFont(13));
    top->setTextColor(Color::rgb255(58, 58, 64));
    top->setTextAlignment(ui::TextAlignment::Center);
    top->setNumberOfLines(2);
    root->addSubview(top);
    // Only a weak reference is kept; the label lives on because the root view now holds it.
    commentTopLabel_ = top;

    // The white panel is larger than the code by kCodeMargin on each side. Scanners need such a
    // light border to find the edges of a code.
    const double panelSide = kCodeSide + 2 * kCodeMargin;
    auto panel =
        std::make_shared<ui::View>(Rect((width - panelSide) / 2, 128, panelSide, panelSide));
    panel->setBackgroundColor(Color::white());
    root->addSubview(panel);
    auto code =
        std::make_shared<ui::ImageView>(Rect(kCodeMargin, kCodeMargin, kCodeSide, kCodeSide));
    code->setAccessibilityLabel("QR code");
    panel->addSubview(code);
    qrCodeImageView_ = code;

    // Placed 8 below the panel and 20 high, so it ends 28 below it; the button starts at 36,
    // leaving another 8 between them.
    auto bottom = std::make_shared<ui::Label>(Rect(20, 128 + panelSide + 8, width - 40, 20));
    bottom->setFont(Font::systemFont(12));
    bottom->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(bottom);
    commentBottomLabel_ = bottom;

    auto read = std::make_shared<ui::Button>(Rect(40, 128 + panelSide + 36, width - 80, 44));
    read->setBackgroundImage(graphics::Image::named("btn_following02.png")
                                 .resizableImage({0, 6, 0, 6}, graphics::ResizingMode::Stretch),
                             ui::ControlStateNormal);
    read->setTitleColor(Color::white(), ui::ControlStateNormal);
    read->titleLabel()->setFont(Font::boldSystemFont(15));
    read->addTarget(this, &SettingFriendSearchQRViewController::tapReadQRButton,
                    ui::ControlEventTouchUpInside);
    root->addSubview(read);
    readQRButton_ = read;
}

void SettingFriendSearchQRViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    localized();
    setTitle(foundation::localizedString("SETTING_FRIEND_SEARCH_QR_TITLE"));
    // The label stays laid out and localized() still gives it a text, but it is not shown.
    if (auto bottom = commentBottomLabel())
        bottom->setHidden(true);
}

// Sets texts only on views that exist, so a call before loadView has no effect. The top label and
// the button title shrink their font when a translation is too long for the width.
void SettingFriendSearchQRViewController::localized() {
    if (auto top = commentTopLabel()) {
        top->setText(foundation::localizedString("SETTING_FRIEND_SEARCH_QR_COMMENT_TOP"));
        top->setAdjustsFontSizeToFitWidth(true);
    }
    if (auto bottom = commentBottomLabel())
        bottom->setText(foundation::localizedString("SETTING_FRIEND_SEARCH_QR_COMMENT_BOTTOM"));
    if (auto read = readQRButton()) {
        const auto title = foundation::localizedString("SETTING_FRIEND_SEARCH_QR_READ_BTN_TEXT");
        read->setTitle(title, ui::ControlStateNormal);
        read->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    }
}

void SettingFriendSearchQRViewController::viewWillAppear(bool animated) {
    SNSBaseViewController::viewWillAppear(animated);
    setTransNavi(true);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    FriendSearchSupport::showMainTabBar(*this);
    const Json identifier = member_->identity();
    // The code carries the plain decimal digits of the identifier, for example "12345", a form
    // that the reader's isUserIdentifierText accepts. An identity that is not an integer is
    // encoded as "0".
    const std::string content =
        identifier.is_number_integer() ? std::to_string(identifier.get<std::int64_t>()) : "0";
    if (auto code = qrCodeImageView()) {
        // Version 2 has 17 + 4 * 2 = 25 modules a side, the figure kCodeSide is built on, so the
        // two must change together. At level M it holds 26 bytes, enough for the 19 digits of the
        // largest 64-bit identifier.
        auto image = QREncodeHelper::qrMakeImageWithLevel(QREncoder::LevelM, 2, content);
        // If encoding fails, an empty image is set, so a code from an earlier appearance does not
        // stay on screen.
        code->setImage(image ? *image : graphics::Image());
    }
}

// Hides the tab bar for the reader screen only; other segues pass through untouched. If the
// navigation controller's parent is not a MainTabNavigation, the cast gives null and nothing is
// hidden.
void SettingFriendSearchQRViewController::prepareForSegue(
    const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::SegueSender&) {
    if (!segue || segue->identifier() != kReadSegue)
        return;
    auto navigation = navigationController();
    auto tabs =
        navigation
            ? std::dynamic_pointer_cast<MainTabNavigation>(navigation->parentViewController())
            : nullptr;
    if (tabs)
        tabs->setTabBarHidden(true);
}

// The overlay goes up first and the segue follows 0.1 seconds later, which leaves time for it to
// be drawn before the reader screen is built. The wait holds the screen weakly, so if it is closed
// meanwhile no segue is performed.
void SettingFriendSearchQRViewController::tapReadQRButton(const std::shared_ptr<ui::Button>&) {
    ui::ProgressOverlay::show();
    std::weak_ptr<SettingFriendSearchQRViewController> weak =
        self<SettingFriendSearchQRViewController>();
    foundation::dispatch::after(0.1, [weak] {
        if (auto screen = weak.lock())
            screen->goReadQRViewController();
    });
}

void SettingFriendSearchQRViewController::goReadQRViewController() {
    performSegueWithIdentifier(kReadSegue, self<SettingFriendSearchQRViewController>());
}

// The tap is logged before the base class closes the screen.
void SettingFriendSearchQRViewController::tapCloseBtn(const std::shared_ptr<ui::Object>& sender) {
    log_->stamp(UsageEvent::QRCodeBackTapped, Json());
    SNSBaseViewController::tapCloseBtn(sender);
}
