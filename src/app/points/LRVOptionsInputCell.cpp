/*
 * Draws one selectable row, showing the chosen state through its accessory view and painting a
 * thin separator of its own after the base drawing.
 */
#include "app/points/LRVOptionsInputCell.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

LRVOptionsInputCell::LRVOptionsInputCell(ui::TableViewCellStyle style,
                                         const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    textLabel()->setFont(graphics::Font::systemFont(15));
}

// Swaps the accessory view along with the flag, so that the mark and isChecked() agree; unchecking
// passes a null view.
void LRVOptionsInputCell::setIsChecked(bool checked) {
    checked_ = checked;
    setAccessoryView(checked
                         ? std::make_shared<ui::ImageView>(graphics::Image::named("s_icon_check"))
                         : nullptr);
}

void LRVOptionsInputCell::setOptionTitle(const std::optional<std::string>& title) {
    textLabel()->setText(title);
    setAccessibilityLabel(title);
}

void LRVOptionsInputCell::drawRect(const ui::Rect& rect) {
    ui::TableViewCell::drawRect(rect);
    graphics::Context* context = graphics::Context::current();
    if (!context)
        return;
    const ui::Rect b = bounds();
    context->setStrokeColor(graphics::Color(0.8, 0.8, 0.8));
    context->setLineWidth(0.5);
    context->beginPath();
    // With bounds 44 high from 0 the line runs at y 43.5; a stroke centred on its path then covers
    // 43.25 to 43.75, inside the row.
    context->moveTo(b.x(), b.maxY() - 0.5);
    context->lineTo(b.maxX(), b.maxY() - 0.5);
    context->strokePath();
}
