#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/ui/TableViewHeaderFooterView.h"

namespace ui {
class Label;
class TableView;
}  // namespace ui

// The title of a questionnaire section, with the required mark in front when asked.
class LRVSurveySectionHeaderView : public ui::TableViewHeaderFooterView {
  public:
    LRVSurveySectionHeaderView();
    explicit LRVSurveySectionHeaderView(const std::string& reuseIdentifier);

    void setTitle(const std::optional<std::string>& title) { setTitle(title, false); }
    void setTitle(const std::optional<std::string>& title, bool isAttention);
    // The height with the title fitted, at least the table's section footer height.
    double heightForTableView(ui::TableView& tableView);
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    const std::optional<graphics::Color>& defaultTitleColor() const { return defaultTitleColor_; }

    void layoutSubviews() override;

  private:
    void setUp();

    std::optional<graphics::Color> defaultTitleColor_;
    std::weak_ptr<ui::Label> titleLabel_;
};
