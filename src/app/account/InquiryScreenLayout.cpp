/*
 * Builds an inquiry screen's view in code: a root view installed as the screen's view, with a
 * table laid over its bounds.
 */
#include "app/account/InquiryScreenLayout.h"

#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace InquiryScreenLayout {

std::shared_ptr<ui::TableView> loadTableView(ui::ViewController& screen) {
    // The size is just a starting value; the flexible width and height let the view follow its
    // container.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                              ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(graphics::Color::white());
    screen.setView(root);
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    root->addSubview(table);
    return table;
}

}  // namespace InquiryScreenLayout
