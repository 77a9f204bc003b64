/*
 * Builds the view of one table row: a content view holding an optional image, title and detail, an
 * accessory beside it, and background views behind. The labels and the image view are made the
 * first time they are asked for, so a plain cell stays light. Changes that affect positions
 * request a layout, and layoutSubviews then works out the frames from the current bounds, settling
 * the accessory first because it decides how much width the text gets. Selection and highlight
 * share one background view, put in or taken out by showSelectionBackground.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

constexpr double kMargin = 15.0;
// Between a title and its detail on one line.
constexpr double kTitleDetailGap = 8.0;

// The standard accessories, drawn: a grey chevron, a check mark, or a round button with a
// chevron. It lets touches through to the cell, whose row they select.
class StandardAccessoryView : public View {
  public:
    explicit StandardAccessoryView(TableViewCellAccessoryType type) : type_(type) {
        setBackgroundColor(std::nullopt);
        setOpaque(false);
        setUserInteractionEnabled(false);
        // showStandardAccessory reads this size back from the bounds to place the view, and the
        // drawing below is fitted to it.
        setFrame(
            Rect(0, 0, type == TableViewCellAccessoryType::DetailDisclosureButton ? 22 : 14, 22));
    }
    TableViewCellAccessoryType type() const { return type_; }

    void drawRect(const Rect&) override {
        graphics::Context* context = graphics::Context::current();
        if (!context)
            return;
        const Rect b = bounds();
        const double midY = b.height() / 2;
        // Line width and colours changed below must not leak into whatever is drawn next, so each
        // case has to break and reach the restore rather than return.
        context->save();
        context->setLineWidth(2);
        switch (type_) {
            case TableViewCellAccessoryType::DisclosureIndicator:
                // With a width of 14 the chevron gets x = 6 and runs from 7 to 13, leaving one
                // point at the right edge for half of the 2-point line.
                chevron(*context, b.width() - 8, midY, graphics::Color::rgb255(199, 199, 204));
                break;
            case TableViewCellAccessoryType::Checkmark:
                context->setStrokeColor(kTint);
                context->beginPath();
                context->moveTo(1, midY);
                context->lineTo(5, midY + 5);
                context->lineTo(13, midY - 6);
                context->strokePath();
                break;
            case TableViewCellAccessoryType::DetailDisclosureButton:
                context->setFillColor(kTint);
                context->fillEllipse(Rect(0, midY - 11, 22, 22));
                // The stroke runs from 8 to 14, which centres it on the middle of the 22-point
                // disc at 11. It must come after the fill or the disc would cover it.
                chevron(*context, 7, midY, graphics::Color::white());
                break;
            case TableViewCellAccessoryType::None:
                break;
        }
        context->restore();
    }

  private:
    static inline const graphics::Color kTint = graphics::Color(0.0, 0.48, 1.0, 1);

    // Strokes a shape 6 wide and 13 tall whose left ends lie at x + 1, so callers pass a position
    // one point left of where the line starts.
    static void chevron(graphics::Context& context, double x, double midY,
                        const graphics::Color& color) {
        context.setStrokeColor(color);
        context.beginPath();
        context.moveTo(x + 1, midY - 6.5);
        context.lineTo(x + 7, midY);
        context.lineTo(x + 1, midY + 6.5);
        context.strokePath();
    }

    TableViewCellAccessoryType type_;
};

}  // namespace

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

// Shared by the constructors. The content view has to exist before any label or image accessor
// runs, since they add to it without checking.
void TableViewCell::setUp() {
    setBackgroundColor(graphics::Color::white());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth |
                                      ViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

// Calling this creates the label, so code that only wants to know whether there is a title tests
// textLabel_ instead.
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
        // The size is picked once, when the label is made: 12 for a subtitle, 17 for the other
        // styles.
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
        // Index 0 puts it behind everything, including a selected background already on show.
        insertSubview(view, 0);
    }
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    // The new view enters the hierarchy only if the cell is selected or highlighted now. After a
    // null, a cell in that state gets the default coloured view instead.
    showSelectionBackground();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (accessoryView_)
        accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    // Added to the cell and not to the content view, which is narrowed to make room for it.
    if (view)
        addSubview(view);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    showSelectionBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    // Kept apart from selected_, so ending a highlight on a selected row leaves the background in
    // place.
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
    // Skipped when already in place, so a highlight followed by a selection does not insert the
    // view twice.
    if (selectedBackgroundView_->superviewPointer() != this) {
        selectedBackgroundView_->setFrame(bounds());
        // Just above the background view if there is one, else at the bottom; both are below the
        // content view, so the text stays visible.
        long index = backgroundView_ && backgroundView_->superviewPointer() == this ? 1 : 0;
        insertSubview(selectedBackgroundView_, index);
    }
}

// A custom accessory view wins over the type's standard one, as does no type at all.
void TableViewCell::showStandardAccessory(double contentWidth) {
    const bool wanted = !accessoryView_ && accessoryType_ != TableViewCellAccessoryType::None;
    auto* current = dynamic_cast<StandardAccessoryView*>(standardAccessory_.get());
    // A standard accessory's type is fixed when it is made, so a changed type means a new view.
    // The cast result is read only after standardAccessory_ is known to be set.
    if (standardAccessory_ && (!wanted || current->type() != accessoryType_)) {
        standardAccessory_->removeFromSuperview();
        standardAccessory_.reset();
    }
    if (!wanted)
        return;
    if (!standardAccessory_) {
        standardAccessory_ = std::make_shared<StandardAccessoryView>(accessoryType_);
        addSubview(standardAccessory_);
    }
    const Rect b = bounds();
    const Size s = standardAccessory_->bounds().size;
    // Right-aligned against the cell's margin, in the room the content view leaves.
    const double x = std::max(contentWidth, b.width() - kMargin - s.width);
    // In a 320 by 44 cell a 14 by 22 chevron gets x = 320 - 15 - 14 = 291, or the content view's
    // right edge if that is further, and y = 11.
    standardAccessory_->setFrame(Rect(x, (b.height() - s.height) / 2, s.width, s.height));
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
        // A 50-point accessory in a 320-point cell leaves 255 for the content and ends at 305, one
        // margin from the edge. An accessory wider than the cell gives zero, not a negative width.
        contentWidth = std::max(0.0, b.width() - s.width - kMargin);
        accessoryView_->setFrame(
            Rect(contentWidth, (b.height() - s.height) / 2, s.width, s.height));
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        contentWidth = std::max(0.0, b.width() - kAccessoryWidth);
    }
    // Called even when no standard accessory is wanted, because it also removes one left from an
    // earlier type.
    showStandardAccessory(contentWidth);
    contentView_->setFrame(Rect(0, 0, contentWidth, b.height()));
    double x = kMargin;
    // An image view without an image takes no room, so the text starts at the margin. A 29-point
    // image moves it to 15 + 29 + 15 = 59.
    if (imageView_ && !imageView_->image().empty()) {
        Size s = imageView_->sizeThatFits({});
        imageView_->setFrame(Rect(x, (b.height() - s.height) / 2, s.width, s.height));
        x += s.width + kMargin;
    }
    // With no image or accessory in a 320-point cell this is 320 - 15 - 15 = 290.
    double width = std::max(0.0, contentWidth - x - kMargin);
    // False when there is no detail label at all, so the branches below still test the pointer.
    // Absent text counts as empty.
    const bool noDetail = detailTextLabel_ && detailTextLabel_->text().value_or("").empty();
    if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_ && !noDetail) {
        // In a 44-point row the title spans 2 to 22 and the detail 22 to 42.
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
    } else if (noDetail) {
        // No detail to show: the title takes the whole row (a subtitle row's too, centred).
        detailTextLabel_->setFrame(Rect(x + width, 0, 0, b.height()));
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, width, b.height()));
    } else if (detailTextLabel_ && style_ == TableViewCellStyle::Value1) {
        // The title takes what its text needs and the detail the rest, against the right edge:
        // each uses the row's room before it is cut, and a long detail is cut before the title.
        const double title =
            textLabel_ ? std::min(width, textLabel_->sizeThatFits({width, b.height()}).width) : 0;
        // With x = 15 and width = 290, a title needing 100 puts the detail at 123 with 182 left. A
        // title filling all 290 pushes it to 313, past the end at 305, hence the clamp to zero
        // below.
        const double detailX = x + title + (title > 0 ? kTitleDetailGap : 0);
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, title, b.height()));
        detailTextLabel_->setFrame(
            Rect(detailX, 0, std::max(0.0, x + width - detailX), b.height()));
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
    } else if (detailTextLabel_) {
        // The remaining styles split the width evenly: from 15 with 290 to share, the title ends
        // and the detail starts at 160.
        if (textLabel_)
            textLabel_->setFrame(Rect(x, 0, width / 2, b.height()));
        detailTextLabel_->setFrame(Rect(x + width / 2, 0, width / 2, b.height()));
        detailTextLabel_->setTextAlignment(TextAlignment::Left);
    } else if (textLabel_) {
        textLabel_->setFrame(Rect(x, 0, width, b.height()));
    }
}

}  // namespace ui
