/*
 * Lets the member choose whether the camera or the home screen comes first, and stores that choice
 * as one boolean in the user defaults. Loading builds two picture buttons with captions, fills in
 * the texts and shows the stored choice. A tap writes the new value and then redraws through the
 * same method that loading uses, so the display follows one rule in both cases.
 */
#include "app/account/SettingFirstScreenViewController.h"

#include "app/uikit/RootSceneNavigation.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

graphics::Color firstScreenChosenPink() {
    return graphics::Color(0.87, 0.33, 0.44, 1);
}

graphics::Color firstScreenUnchosenGrey() {
    return graphics::Color::rgb255(156, 157, 161);
}

// Shared by both captions so they match in font and alignment; text and colour are left to
// localized and cameraON.
std::shared_ptr<ui::Label> firstScreenChoiceLabel(const ui::Rect& frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(graphics::Font::boldSystemFont(15));
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

void SettingFirstScreenViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    // The two columns fill the 320 point width evenly: 20 to 150 for the camera, 170 to 300 for
    // home, with 20 points at each side and between them.
    auto contents = std::make_shared<ui::View>(ui::Rect{0, 84, 320, 330});
    auto camera = std::make_shared<ui::Button>(ui::Rect{20, 20, 130, 130});
    auto home = std::make_shared<ui::Button>(ui::Rect{170, 20, 130, 130});
    auto cameraText = firstScreenChoiceLabel({20, 158, 130, 22});
    auto homeText = firstScreenChoiceLabel({170, 158, 130, 22});
    auto comment = std::make_shared<ui::Label>(ui::Rect{20, 200, 280, 40});
    comment->setFont(graphics::Font::systemFont(13));
    comment->setNumberOfLines(2);
    comment->setTextAlignment(ui::TextAlignment::Center);
    comment->setTextColor(graphics::Color::rgb255(63, 63, 71));
    // The list type is spelled out because the elements are pointers to different classes; a bare
    // braced list could not deduce the common view type.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             camera, home, cameraText, homeText, comment})
        contents->addSubview(v);
    view()->addSubview(contents);
    // These members must be set before localized and cameraON run, since both reach the controls
    // through the accessors and skip the ones that are null.
    contentsView_ = contents;
    cameraButton_ = camera;
    homeButton_ = home;
    cameraLabel_ = cameraText;
    homeLabel_ = homeText;
    commentLabel_ = comment;
    camera->addTarget(this, &SettingFirstScreenViewController::tapCamera,
                      ui::ControlEventTouchUpInside);
    home->addTarget(this, &SettingFirstScreenViewController::tapHome,
                    ui::ControlEventTouchUpInside);

    // Has to come before the accessibility labels, which take their words from the captions and
    // would otherwise be empty.
    localized();
    camera->setAccessibilityLabel(cameraText->text());
    home->setAccessibilityLabel(homeText->text());
    // On screens of any height other than 568 points the contents move up by 44, from y 84 to y
    // 40.
    if (ui::Screen::mainScreen().bounds().height() != 568) {
        ui::Rect frame = contents->frame();
        frame.origin.y -= 44;
        contents->setFrame(frame);
    }
    auto& defaults = foundation::UserDefaults::standard();
    const char* key = RootSceneNavigation::kFirstScreenCameraKey;
    // A key that was never stored counts as false, so home is shown as chosen until the member
    // taps the camera. This call only draws and stores nothing.
    cameraON(defaults.objectForKey(key) ? defaults.boolForKey(key) : false);
    setTitle(foundation::localizedString("SETTINGSNS_FIRSTSCREEN_TITLE"));
}

void SettingFirstScreenViewController::viewWillAppear(bool animated) {
    // Set before the base class handles the appearance, so the flag is already in place when that
    // code runs.
    setTransNavi(true);
    if (auto comment = commentLabel())
        comment->setAdjustsFontSizeToFitWidth(true);
    SNSBaseViewController::viewWillAppear(animated);
}

void SettingFirstScreenViewController::localized() {
    if (auto label = cameraLabel())
        label->setText(foundation::localizedString("SETTINGSNS_FIRSTSCREEN_CAMERA"));
    if (auto label = homeLabel())
        label->setText(foundation::localizedString("SETTINGSNS_FIRSTSCREEN_HOME"));
    if (auto label = commentLabel())
        label->setText(foundation::localizedString("SETTINGSNS_FIRSTSCREEN_COMMENT"));
}

// Stores the choice and synchronizes it before redrawing; choosing the camera again simply writes
// the same value.
void SettingFirstScreenViewController::tapCamera(const std::shared_ptr<ui::Button>&) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(true, RootSceneNavigation::kFirstScreenCameraKey);
    defaults.synchronize();
    cameraON(true);
}

// Home has no key of its own: it is the false value of the camera key, so the two choices cannot
// both be set.
void SettingFirstScreenViewController::tapHome(const std::shared_ptr<ui::Button>&) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(false, RootSceneNavigation::kFirstScreenCameraKey);
    defaults.synchronize();
    cameraON(false);
}

// Draws both halves from one flag so exactly one looks chosen. With true the camera gets its "_on"
// picture and a pink caption while home gets the plain picture and grey; false swaps them. It does
// not touch the stored value, so a caller that changes the choice must save it itself.
void SettingFirstScreenViewController::cameraON(bool on) {
    if (auto button = homeButton())
        button->setImage(
            graphics::Image::named(on ? "info_bt_change_home.png" : "info_bt_change_home_on.png"),
            ui::ControlStateNormal);
    if (auto button = cameraButton())
        button->setImage(graphics::Image::named(on ? "info_bt_change_camera_on.png"
                                                   : "info_bt_change_camera.png"),
                         ui::ControlStateNormal);
    if (auto label = homeLabel())
        label->setTextColor(on ? firstScreenUnchosenGrey() : firstScreenChosenPink());
    if (auto label = cameraLabel())
        label->setTextColor(on ? firstScreenChosenPink() : firstScreenUnchosenGrey());
}
