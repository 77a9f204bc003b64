#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr double kMargin = 15.0;
}

TableViewCell::TableViewCell() : View(Rect(0, 0, 320, 44)) {
    setUp();
}

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
    setUp();
}

TableViewCell::TableViewCell(const Rect& frame) : View(frame) {
    setUp();
}

void TableViewCell::setUp() {
    setBackgroundColor(graphics::Color::white());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth |
                                      ViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(std::nullopt);
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(std::nullopt);
        detailTextLabel_->setFont(
            graphics::Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_)
        backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        view->setFrame(bounds());
        insertSubview(view, 0);
    }
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    showSelectionBackground();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (accessoryView_)
        accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    showSelectionBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    if (textLabel_)
        textLabel_->setHighlighted(highlighted);
    if (detailTextLabel_)
        detailTextLabel_->setHighlighted(highlighted);
    showSelectionBackground();
}

// The selected background shows while selected or highlighted, unless the cell's
// selection style is none.
void TableViewCell::showSelectionBackground() {
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (!show) {
        if (selectedBackgroundView_)
            selectedBackgroundView_->removeFromSuperview();
        return;
    }
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = std::make_shared<View>();
        selectedBackgroundView_->setBackgroundColor(selectionStyle_ ==
                                                            TableViewCellSelectionStyle::Gray
                                                        ? graphics::Color(0.85, 0.85, 0.85, 1)
                                                        : graphics::Color(0.0, 0.45, 0.9, 1));
    }
    if (selectedBackgroundView_->superviewPointer() != this) {
        selectedBackgroundView_->setFrame(bounds());
        long index = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
        insertSubview(selectedBackgroundView_, index);
    }
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    if (backgroundView_)
        backgroundView_->setFrame(b);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(b);
    double contentWidth = b.width();
    if (accessoryView_) {
        Size s = accessoryView_->bounds().size;
        contentWidth = std::max(0.0, b.width() - s.width - kMargin);
        accessoryView_->setFrame(
            Rect(contentWidth, (b.height() - s.height) / 2, s.width, s.height));
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        contentWidth = std::max(0.0, b.width() - kAccessoryWidth);
    }
    contentView_->setFrame(Rect(0, 0, contentWidth, b.height()));
    double x = kMargin;
    if (imageView_ && !imageView_->image().empty()) {
        Size s = imageView_->sizeThatFits({});
        imageView_->setFrame(Rect(x, (b.height() - s.height) / 2, s.width, s.height));
        x += s.width + kMargin;
    }
    double width = std::max(0.0, contentWidth - x - kMargin);
    if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_) {
        double h = b.height() / 2;
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 2, width, h - 2));
        detailTextLabel_->setFrame(Rect(x, h, width, h - 2));
    } else if (detailTextLabel_ && style_ == TableViewCellStyle::Default) {
        // The default style shows no detail: its label exists (so that setting it is
        // harmless) but takes no room.
        detailTextLabel_->setFrame(Rect());
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, width, b.height()));
    } else if (detailTextLabel_ && detailTextLabel_->text().value_or("").empty()) {
        // No detail to show: the title takes the whole width.
        detailTextLabel_->setFrame(Rect(x + width, 0, 0, b.height()));
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, width, b.height()));
    } else if (detailTextLabel_) {
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, width / 2, b.height()));
        detailTextLabel_->setFrame(Rect(x + width / 2, 0, width / 2, b.height()));
        detailTextLabel_->setTextAlignment(
            style_ == TableViewCellStyle::Value1 ? TextAlignment::Right : TextAlignment::Left);
    } else if (textLabel_) {
        textLabel_->setFrame(Rect(x, 0, width, b.height()));
    }
}

}  // namespace ui
