#pragma once

#include <memory>
#include <string>

namespace ui {
class Label;
class TableView;
}  // namespace ui

// What a list with no rows shows in their place: a grey text in the table's background,
// below the table's header, so that an empty list is told from one still blank.
class EmptyListNote {
  public:
    // Shows `text` in `table` while `empty`; takes it away otherwise.
    static void update(ui::TableView& table, bool empty, const std::string& text);
    // The note `table` shows now; null when none.
    static std::shared_ptr<ui::Label> current(const ui::TableView& table);
};
