#include "app/uikit/ListScreenSupport.h"

#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshTableHeaderView.h"
#include "platform/ui/TableView.h"

namespace ListScreenSupport {

std::shared_ptr<ui::TableView> makeTable(const ui::View& root, double top) {
    const ui::Rect bounds = root.bounds();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect(0, top, bounds.width(), bounds.height() - top), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                               ui::ViewAutoresizingFlexibleHeight);
    return table;
}

std::shared_ptr<ui::TableView> makeTable(const ui::View& root, double top,
                                         const graphics::Color& ground) {
    auto table = makeTable(root, top);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ground);
    return table;
}

std::shared_ptr<ui::RefreshTableHeaderView> addRefreshHeader(
    ui::TableView& table, double width,
    const std::shared_ptr<ui::RefreshTableHeaderDelegate>& delegate) {
    const ui::Rect bounds = table.bounds();
    auto header = std::make_shared<ui::RefreshTableHeaderView>(
        ui::Rect(0, -bounds.height(), width, bounds.height()), "grayArrow.png",
        graphics::Color::lightGray());
    header->setBackgroundColor(graphics::Color::clear());
    header->setDelegate(delegate);
    table.addSubview(header);
    return header;
}

void finishLoading(ui::TableView& table, ui::RefreshTableHeaderView* header) {
    if (header)
        header->refreshScrollViewDataSourceDidFinishedLoading(table);
    table.setContentInset({0, 0, 49, 0});
}

void popToRootFromRoot(const std::shared_ptr<ui::ViewController>& screen) {
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front() == screen)
        navigation->popToRootViewControllerAnimated(true);
}

}  // namespace ListScreenSupport
