#pragma once

#include <memory>

namespace ui {
class TableView;
class ViewController;
}  // namespace ui

namespace InquiryScreenLayout {

// The inquiry screens' view: white, resizing with the window, filled by a plain table, which
// is returned.
std::shared_ptr<ui::TableView> loadTableView(ui::ViewController& screen);

}  // namespace InquiryScreenLayout
