#include "platform/ui/TableViewHeaderFooterView.h"

#include <algorithm>

#include "platform/ui/Label.h"

namespace ui {

TableViewHeaderFooterView::TableViewHeaderFooterView() : TableViewHeaderFooterView(std::string()) {}

TableViewHeaderFooterView::TableViewHeaderFooterView(const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 22)), reuseIdentifier_(reuseIdentifier) {
    setBackgroundColor(graphics::Color::white(0.93));
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
    textLabel_ = std::make_shared<Label>();
    textLabel_->setBackgroundColor(std::nullopt);
    textLabel_->setFont(graphics::Font::boldSystemFont(15));
    contentView_->addSubview(textLabel_);
}

void TableViewHeaderFooterView::layoutSubviews() {
    Rect b = bounds();
    contentView_->setFrame(b);
    textLabel_->setFrame(Rect(15, 0, std::max(0.0, b.width() - 30), b.height()));
}

}  // namespace ui
