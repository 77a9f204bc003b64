#pragma once

#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

// A questionnaire choice row: a title, a check mark when chosen, and its own bottom line.
class LRVOptionsInputCell : public ui::TableViewCell {
  public:
    LRVOptionsInputCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    bool isChecked() const { return checked_; }
    void setIsChecked(bool checked);
    void setOptionTitle(const std::optional<std::string>& title);

    bool canBecomeFirstResponder() const override { return false; }
    void drawRect(const ui::Rect& rect) override;

  private:
    bool checked_ = false;
};
