/*
 * Holds the parts both base screen classes use: bar decoration, alerts, moving between screens and
 * storyboard registration. Going forward, a scene is instantiated, told whether it is being
 * pushed, prepared by the caller and then pushed or presented. Going back, that same flag picks
 * which way out is tried first, with the other as fallback. The bar picture is the only state kept
 * here, and a mutex guards it.
 */
#include "app/uikit/BaseScreenSupport.h"

#include <algorithm>
#include <mutex>

#include "app/uikit/BaseViewController.h"
#include "app/uikit/KVTCustomAlertView.h"
#include "app/uikit/SNSBaseViewController.h"
#include "platform/foundation/Localization.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace BaseScreenSupport {

std::shared_ptr<ui::Label> navigationTitleLabel(const std::string& title) {
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 220, 44));
    label->setBackgroundColor(graphics::Color::clear());
    label->setFont(graphics::Font::boldSystemFont(20));
    label->setTextAlignment(graphics::TextAlignment::Center);
    label->setTextColor(graphics::Color::white());
    label->setText(title);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(10 / graphics::Font::labelFontSize());
    return label;
}

graphics::Image navigationBarBackgroundImage() {
    // A missing picture comes back empty and is not cached, so the next call looks it up again.
    graphics::Image image = graphics::Image::named("bar_top.png");
    // The picture made for the bar is already its height: drawing it again would only copy it.
    if (image.empty() || image.pointHeight() == 44)
        return image;
    // Every screen that appears asks for it: drawn again only when the picture it is drawn
    // from is another one (the images' cache was emptied, the screen's scale changed).
    static std::mutex mutex;
    // The source and its result are written together under the mutex; replacing only one would
    // hand out a picture drawn from another source.
    static graphics::Image drawnFrom;
    static graphics::Image drawn;
    std::lock_guard lock(mutex);
    // Shared pixels alone are not enough: the same pixels at another scale have another size in
    // points and need a new drawing.
    if (image.sharesPixelsWith(drawnFrom) && image.scale() == drawnFrom.scale() &&
        image.width() == drawnFrom.width() && image.height() == drawnFrom.height())
        return drawn;
    // Sizes are in points and the scale is kept. A picture of 640 × 128 pixels at scale 2 is 320 ×
    // 64 points and is redrawn as 320 × 44 points, 640 × 88 pixels: only the height is squeezed.
    graphics::Context context({image.pointWidth(), 44}, false, image.scale());
    context.drawImageInRect(image, {0, 0, image.pointWidth(), 44});
    drawn = context.makeImage();
    drawnFrom = image;
    return drawn;
}

// The action must not be empty, since the handler calls it without a check. The spoken label
// depends on the exact image name: anything but "btn_back.png" is announced as "Close".
std::shared_ptr<ui::Button> closeButton(const std::string& imageName,
                                        std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setImage(graphics::Image::named(imageName), ui::ControlStateNormal);
    button->setFrame({5, 2, 40, 40});
    // What a person sees: a back chevron, or a cross on a presented screen.
    button->setAccessibilityLabel(std::string(imageName == "btn_back.png" ? "Back" : "Close"));
    button->addEventHandler([action = std::move(action)](ui::Control&) { action(); },
                            ui::ControlEventTouchUpInside);
    return button;
}

void showAlertWithMessage(const std::string& message) {
    auto alert = KVTCustomAlertView::alertViewWithTitle(std::nullopt, message);
    alert->addCancelButtonWithTitle(foundation::localizedString("ALERT_BUTTON_OK"), nullptr);
    alert->showWithMaskType(1);
}

// The two base classes are tried in turn because each has its own setter; a screen of neither
// class is left as it is.
void setTransNavi(ui::ViewController& screen, bool transNavi) {
    if (auto* social = dynamic_cast<SNSBaseViewController*>(&screen))
        social->setTransNavi(transNavi);
    else if (auto* base = dynamic_cast<BaseViewController*>(&screen))
        base->setTransNavi(transNavi);
}

namespace {

// Pops `screen` (and whatever was pushed above it) when it lies above the first screen of
// its navigation stack.
bool popOff(ui::ViewController& screen, bool animated) {
    auto navigation = screen.navigationController();
    if (!navigation)
        return false;
    // Only direct entries of the stack count. A screen nested inside one of them is not found and
    // yields false.
    const auto& stack = navigation->viewControllers();
    auto at = std::find_if(stack.begin(), stack.end(),
                           [&](const auto& entry) { return entry.get() == &screen; });
    // The first screen has nothing below it to return to, so the caller must try dismissing
    // instead.
    if (at == stack.end() || at == stack.begin())
        return false;
    // With a stack of A, B, C, leaving C pops just the top, while leaving B pops to A and takes C
    // along.
    if (at + 1 == stack.end())
        navigation->popViewControllerAnimated(animated);
    else
        navigation->popToViewController(*(at - 1), animated);
    return true;
}

// Dismisses `screen` when it, or a container it is in, was presented.
bool dismissOff(ui::ViewController& screen, bool animated) {
    if (!screen.presentingViewController())
        return false;
    screen.dismissViewControllerAnimated(animated);
    return true;
}

}  // namespace

// Each helper returns false only when it has done nothing, so the second way is tried just when
// the first did not apply. For example, the first screen of a presented navigation controller with
// `pushed` set: popOff() refuses it, then dismissOff() closes it with its container.
bool leave(ui::ViewController& screen, bool pushed, bool animated) {
    if (pushed)
        return popOff(screen, animated) || dismissOff(screen, animated);
    return dismissOff(screen, animated) || popOff(screen, animated);
}

// Nothing happens, and the completion is not called, when the storyboard or the scene does not
// exist.
void transScreen(ui::ViewController& from, const std::string& storyboardName,
                 const std::string& identifier, bool navi, std::function<void()> completion,
                 bool noTop, const std::function<void(ui::ViewController&)>& prepare) {
    auto storyboard = ui::Storyboard::storyboardWithName(storyboardName);
    if (!storyboard)
        return;
    auto controller = storyboard->instantiateViewControllerWithIdentifier(identifier);
    if (!controller)
        return;
    std::shared_ptr<ui::ViewController> screen = controller;
    if (!noTop) {
        auto container = std::dynamic_pointer_cast<ui::NavigationController>(controller);
        // A scene that is no navigation controller leaves `screen` null: the flag and `prepare`
        // are skipped, a push does nothing, and a presentation still shows the controller.
        screen = container ? container->topViewController() : nullptr;
    }
    if (screen) {
        // The flag is set before `prepare` runs, so the callback can already read it or override
        // it, and both come before the screen is shown.
        setTransNavi(*screen, navi);
        if (prepare)
            prepare(*screen);
    }
    if (navi) {
        // The top screen itself is pushed, not its container, since it joins the navigation stack
        // of `from`.
        if (auto navigation = from.navigationController(); navigation && screen)
            navigation->pushViewController(screen, true);
        return;
    }
    // Here the whole container is presented, so the new screen keeps a navigation bar of its own.
    from.presentViewController(controller, true, std::move(completion));
}

// The first registration wins: a later `make` for the same pair is dropped without being called.
bool registerSceneOnce(const std::string& storyboardName, const std::string& identifier,
                       std::function<std::shared_ptr<ui::ViewController>()> make) {
    if (ui::Storyboard::hasScene(storyboardName, identifier))
        return false;
    ui::Storyboard::registerScene(storyboardName, identifier, std::move(make));
    return true;
}

void registerNavigationScene(const char* storyboardName, const char* identifier,
                             const char* rootIdentifier, bool initial) {
    // The root scene is looked up when the factory runs, not now, so it may be registered after
    // this call. The closure keeps only the pointer `rootIdentifier`, which must stay valid as
    // long as the scene can be made; a string literal does.
    ui::Storyboard::registerScene(
        storyboardName, identifier,
        ui::Storyboard::FactoryWithStoryboard([rootIdentifier](ui::Storyboard& storyboard) {
            return std::make_shared<ui::NavigationController>(
                storyboard.instantiateViewControllerWithIdentifier(rootIdentifier));
        }));
    if (initial)
        ui::Storyboard::registerInitialScene(storyboardName, identifier);
}

void registerPushSegues(const std::string& storyboardName, const std::string& identifier,
                        const std::vector<std::pair<const char*, const char*>>& segues) {
    for (const auto& [segue, destination] : segues)
        ui::Storyboard::registerSegue(storyboardName, identifier, segue, destination,
                                      ui::SegueKind::Push);
}

std::shared_ptr<ui::ViewController> instantiate(const std::string& storyboardName,
                                                const std::string& identifier) {
    // An unknown storyboard gives null, and the typed overload passes that null through its cast.
    auto storyboard = ui::Storyboard::storyboardWithName(storyboardName);
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

}  // namespace BaseScreenSupport
