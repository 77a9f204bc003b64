/*
 * Sets up the account-recovery scene and its entry screen. recoveryNavigationViewControllerFromNib
 * registers the scenes in code, then instantiates the storyboard's initial controller. From the
 * entry screen, each of two buttons performs a segue, to the mail step or to the delete step. The
 * segues have to be registered before a button is tapped, which registerStoryboard takes care of.
 * The static label and button helpers give the three screens the same margins, fonts and colors.
 */
#include "app/account/LRVAccountRecoveryViewController.h"

#include "app/account/LRVAccountRecoveryDeleteAccountViewController.h"
#include "app/account/LRVAccountRecoveryMailViewController.h"
#include "app/uikit/BaseScreenSupport.h"
#include "app/uikit/UILabel+LRVUtilities.h"
#include "app/uikit/UIViewController+LRVUtilities.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

namespace {

constexpr const char* kRecoveryNavigation = "RecoveryNavigation";
constexpr double kRecoverySide = 20;

}  // namespace

void LRVAccountRecoveryViewController::registerStoryboard() {
    // The navigation scene is registered last, so its presence shows that the scenes and segues
    // before it are registered as well. Keep it last, or an early return could leave some of them
    // out.
    if (ui::Storyboard::hasScene(kStoryboardName, kRecoveryNavigation))
        return;
    BaseScreenSupport::registerSceneOnce<LRVAccountRecoveryViewController>(kStoryboardName,
                                                                           kStoryboardIdentifier);
    BaseScreenSupport::registerSceneOnce<LRVAccountRecoveryMailViewController>(
        kStoryboardName, LRVAccountRecoveryMailViewController::kStoryboardIdentifier);
    BaseScreenSupport::registerSceneOnce<LRVAccountRecoveryDeleteAccountViewController>(
        kStoryboardName, LRVAccountRecoveryDeleteAccountViewController::kStoryboardIdentifier);
    // Ties each segue identifier to the scene it pushes; the tap methods below perform segues by
    // these same identifiers.
    BaseScreenSupport::registerPushSegues(
        kStoryboardName, kStoryboardIdentifier,
        {{kMailSegue, LRVAccountRecoveryMailViewController::kStoryboardIdentifier},
         {kDeleteAccountSegue,
          LRVAccountRecoveryDeleteAccountViewController::kStoryboardIdentifier}});
    BaseScreenSupport::registerNavigationScene(kStoryboardName, kRecoveryNavigation,
                                               kStoryboardIdentifier, true);
}

std::shared_ptr<ui::NavigationController>
LRVAccountRecoveryViewController::recoveryNavigationViewControllerFromNib() {
    registerStoryboard();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboardName);
    if (!storyboard)
        return nullptr;
    // The cast gives nullptr when the initial controller is not a navigation controller, so
    // callers must be ready for null here as well as for a missing storyboard.
    return std::dynamic_pointer_cast<ui::NavigationController>(
        storyboard->instantiateInitialViewController());
}

std::shared_ptr<ui::Label> LRVAccountRecoveryViewController::addInformationLabel(
    ui::ViewController& screen, const std::string& text) {
    const ui::Rect area = LRVUtilities::boundsBelowTopBars(screen);
    // With a content area 320 wide starting at y 64, the label sits at x 20, y 88 and is 280 wide.
    // The height of 20 is provisional and is replaced after measuring.
    auto label = std::make_shared<ui::Label>(
        ui::Rect{kRecoverySide, area.y() + 24, area.width() - 2 * kRecoverySide, 20});
    // Zero means no limit on lines, so that long translations wrap instead of being cut off.
    label->setNumberOfLines(0);
    label->setFont(graphics::Font::systemFont(15));
    label->setTextColor(graphics::Color::rgb255(68, 68, 68));
    label->setBackgroundColor(graphics::Color::clear());
    label->setText(text);
    auto frame = label->frame();
    // Measured only now, because the result depends on the label's font, text and width. Callers
    // place their buttons from this height.
    frame.size.height = LRVUtilities::sizeForText(*label).height;
    label->setFrame(frame);
    screen.view()->addSubview(label);
    return label;
}

std::shared_ptr<ui::Button> LRVAccountRecoveryViewController::addButton(
    ui::ViewController& screen, const std::string& title, double y, std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({kRecoverySide, y, screen.view()->bounds().width() - 2 * kRecoverySide, 44});
    // The left 40 and right 36 points of the image keep their shape and the part between them
    // stretches, so the ends of the button aren't distorted at other widths.
    button->setBackgroundImage(graphics::Image::named("c_welcome_btn_lirvane_ON.png")
                                   .resizableImage({0, 40, 0, 36}, graphics::ResizingMode::Stretch),
                               ui::ControlStateNormal);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(graphics::Font::boldSystemFont(15));
    button->addEventHandler(
        [action = std::move(action)](ui::Control&) {
            // An empty function is allowed and makes the button do nothing; calling it untested
            // would throw.
            if (action)
                action();
        },
        ui::ControlEventTouchUpInside);
    screen.view()->addSubview(button);
    return button;
}

void LRVAccountRecoveryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
    setTitle(foundation::localizedString("ACCOUNT_RECOVERY_INDEX_TITLE"));
    // The label must come first, since both buttons are positioned from its final height.
    auto label = addInformationLabel(
        *this, foundation::localizedString("ACCOUNT_RECOVERY_INDEX_INFORMATION"));
    informationLabel_ = label;
    // For a label at y 88 with height 54 this gives 172. The second button goes 60 lower, at 232,
    // which leaves a gap of 16 below the first one's 44 points.
    const double top = label->frame().y() + label->frame().height() + 30;
    // Both handlers hold the screen weakly, as the buttons that keep them belong to the screen's
    // own view.
    std::weak_ptr<LRVAccountRecoveryViewController> weak = self<LRVAccountRecoveryViewController>();
    mailButton_ = addButton(
        *this, foundation::localizedString("ACCOUNT_RECOVERY_INDEX_MAIL_BUTTON"), top, [weak] {
            if (auto screen = weak.lock())
                screen->tapMailButton();
        });
    deleteAccountButton_ =
        addButton(*this, foundation::localizedString("ACCOUNT_RECOVERY_INDEX_DELETE_BUTTON"),
                  top + 60, [weak] {
                      if (auto screen = weak.lock())
                          screen->tapDeleteAccountButton();
                  });
}

void LRVAccountRecoveryViewController::tapMailButton() {
    performSegueWithIdentifier(kMailSegue, self<LRVAccountRecoveryViewController>());
}

void LRVAccountRecoveryViewController::tapDeleteAccountButton() {
    performSegueWithIdentifier(kDeleteAccountSegue, self<LRVAccountRecoveryViewController>());
}
