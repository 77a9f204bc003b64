/*
 * Shows a list of texts in a plain table and saves the choice to the user defaults. loadView makes
 * the table; setUpPicker then fills the rows, dresses the navigation bar and connects the table; a
 * subclass's row tap ends in choose. A subclass must call setUpPicker once the view exists,
 * because a missing table is skipped there and gets neither data source nor delegate.
 */
#include "app/friends/SNSSettingPickerViewController.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr const char* kRowCell = "Row";
constexpr double kBarBottom = 64;

}  // namespace

void SNSSettingPickerViewController::loadView() {
    SNSSettingBaseViewController::loadView();
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, kBarBottom, bounds.width(), bounds.height() - kBarBottom),
        ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    table->registerPrototype(kRowCell, [] {
        return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kRowCell);
    });
    root->addSubview(table);
    // The member is weak: the root view keeps the table alive, and tableView() turns null once the
    // table is gone.
    tableView_ = table;
}

void SNSSettingPickerViewController::setUpPicker(std::vector<std::string> items,
                                                 const std::string& titleKey) {
    tableItem_ = std::move(items);
    setNavigationBarTitle(foundation::localizedString(titleKey));
    const graphics::Image image = graphics::Image::named("btn_back.png");
    auto back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setBackgroundImage(image, ui::ControlStateNormal);
    back->setFrame({0, 0, image.pointWidth(), image.pointHeight()});
    back->titleLabel()->setFont(graphics::Font::systemFont(12));
    back->setTitleColor(graphics::Color::white(), ui::ControlStateNormal);
    back->setAccessibilityLabel(std::string("Back"));
    // The screen holds the button, so the handler takes a weak pointer; a strong one would keep
    // both alive in a cycle. The qualified call runs the base class's back() and bypasses an
    // override in a subclass.
    std::weak_ptr<SNSSettingPickerViewController> weak = self<SNSSettingPickerViewController>();
    back->addEventHandler(
        [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->SNSSettingBaseViewController::back();
        },
        ui::ControlEventTouchUpInside);
    setBackButton(back);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    setNavigationBarRightDummy();
    if (auto table = tableView()) {
        auto self = this->self<SNSSettingPickerViewController>();
        table->setDataSource(self);
        table->setDelegate(self);
        table->reloadData();
    }
}

long SNSSettingPickerViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(tableItem_.size());
}

std::shared_ptr<ui::TableViewCell> SNSSettingPickerViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kRowCell, indexPath);
    // A row outside the list gets its cell back unfilled, with no read past tableItem_.
    if (!cell || indexPath.row < 0 || indexPath.row >= long(tableItem_.size()))
        return cell;
    const std::string& text = tableItem_[std::size_t(indexPath.row)];
    cell->textLabel()->setText(text);
    cell->setAccessibilityLabel(text);
    return cell;
}

// The value is stored before back(), so the screen that comes next can already read it.
void SNSSettingPickerViewController::choose(const char* key, const std::string& value) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setObject(value, key);
    defaults.synchronize();
    back();
}
