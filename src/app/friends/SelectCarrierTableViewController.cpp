#include "app/friends/SelectCarrierTableViewController.h"

#include "app/friends/AuthenticationSMSBaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

void SelectCarrierTableViewController::viewDidLoad() {
    SNSSettingPickerViewController::viewDidLoad();
    setUpPicker({"Softbank", "docomo", "au", isLocaleJP() ? "その他" : "etc"},
                "NAVIGATIONBAR_TITLE_SNSSETTING_CARRIER");
    const graphics::Image image = graphics::Image::named("btn_back.png");
    auto back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setBackgroundImage(image, ui::ControlStateNormal);
    back->setFrame({0, 0, image.pointWidth(), image.pointHeight()});
    back->titleLabel()->setFont(graphics::Font::systemFont(12));
    back->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    back->setAccessibilityLabel(std::string("Back"));
    std::weak_ptr<SelectCarrierTableViewController> weak = self<SelectCarrierTableViewController>();
    back->addEventHandler(
        [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->SNSSettingBaseViewController::back();
        },
        ui::ControlEventTouchUpInside);
    setBackButton(back);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    setNavigationBarRightDummy();
}

void SelectCarrierTableViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row >= 0 && indexPath.row < long(tableItem_.size()))
        choose(AuthenticationSMSBaseViewController::kCarrierKey,
               tableItem_[std::size_t(indexPath.row)]);
}
