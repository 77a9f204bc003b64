#include "app/account/SettingMailBaseViewController.h"

#include "app/account/SettingMailAddressChangerViewController.h"
#include "app/account/SettingMailCheckViewController.h"
#include "app/service/LRVAccountManager.h"
#include "app/service/LRVUserAccount.h"
#include "app/uikit/NSString+validation.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace {

constexpr std::size_t kMaximumAddressLength = 254;

bool matches(const char* pattern, const std::string& text) {
    auto regex = foundation::Regex::make(pattern);
    return regex && regex->matchesWhole(text);
}

}  // namespace

void SettingMailBaseViewController::registerStoryboard() {
    using ui::Storyboard;
    if (Storyboard::hasScene(kStoryboardName,
                             SettingMailCheckViewController::kStoryboardIdentifier))
        return;
    Storyboard::registerScene(kStoryboardName,
                              SettingMailCheckViewController::kStoryboardIdentifier,
                              [] { return std::make_shared<SettingMailCheckViewController>(); });
    Storyboard::registerScene(
        kStoryboardName, SettingMailAddressChangerViewController::kStoryboardIdentifier,
        [] { return std::make_shared<SettingMailAddressChangerViewController>(); });
    Storyboard::registerSegue(
        kStoryboardName, SettingMailCheckViewController::kStoryboardIdentifier, "EmailChangeSegue",
        SettingMailAddressChangerViewController::kStoryboardIdentifier, ui::SegueKind::Push);
}

void SettingMailBaseViewController::viewDidLoad() {
    SNSBaseViewController::viewDidLoad();
    view()->setBackgroundColor(graphics::Color::rgb255(240, 240, 240));
}

bool SettingMailBaseViewController::validateEmail(const std::optional<std::string>& text) {
    return text && text->size() <= kMaximumAddressLength && validation::validationOfEmail(*text);
}

int SettingMailBaseViewController::validatePassword(const std::string& text) const {
    std::size_t length = foundation::utf16::length(text);
    if (length < 6 || length > 20)
        return kPasswordBadLength;
    if (!matches("^[a-zA-Z0-9]+$", text))
        return kPasswordBadCharacters;
    if (mailAddress_ && text == *mailAddress_)
        return kPasswordSameAsName;
    auto publicID = LRVAccountManager::currentAccount().SNSUserName();
    if (publicID && !publicID->empty() && text == *publicID)
        return kPasswordSameAsName;
    return kPasswordValid;
}

int SettingMailBaseViewController::validatePasswordWhenRegister(const std::string& text) const {
    int code = validatePassword(text);
    if (code != kPasswordValid)
        return code;
    if (matches("^[0-9]+$", text) || matches("^[a-zA-Z]+$", text))
        return kPasswordBadCharacters;
    return kPasswordValid;
}

void SettingMailBaseViewController::setTextFieldToLeftAlign(ui::TextField& textField) {
    textField.setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 20}));
    textField.setLeftViewMode(ui::TextFieldViewMode::Always);
}

void SettingMailBaseViewController::styleTextField(ui::TextField& textField) {
    setTextFieldToLeftAlign(textField);
    textField.setFont(graphics::Font::systemFont(14));
    textField.setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textField.setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    textField.setAutocorrectionType(ui::TextAutocorrectionType::No);
}

void SettingMailBaseViewController::moveView(double by) {
    std::weak_ptr<SettingMailBaseViewController> weak = self<SettingMailBaseViewController>();
    ui::View::animateWithDuration(0.25, [weak, by] {
        if (auto screen = weak.lock()) {
            ui::Rect frame = screen->view()->frame();
            screen->view()->setFrame({frame.x(), frame.y() + by, frame.width(), frame.height()});
        }
    });
}

graphics::Color SettingMailBaseViewController::commentColor() {
    return graphics::Color::rgb255(143, 143, 148);
}
