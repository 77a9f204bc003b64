/*
 * Puts a centred note into a table's background view while the list is empty and removes it
 * afterwards. A tag on the background tells the note from a background set by others, so update()
 * can be called repeatedly and reuses the label it finds.
 */
#include "app/uikit/EmptyListNote.h"

#include <algorithm>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr long kEmptyListNoteTag = 0x4e4f5445;  // marks the background as the note's
constexpr double kEmptyListNoteInset = 20;

}  // namespace

void EmptyListNote::update(ui::TableView& table, bool empty, const std::string& text) {
    if (!empty || text.empty()) {
        // Only the note's own background is removed; another one stays in place.
        if (current(table))
            table.setBackgroundView(nullptr);
        return;
    }
    auto label = current(table);
    if (!label) {
        auto background = std::make_shared<ui::View>(table.bounds());
        background->setTag(kEmptyListNoteTag);
        label = std::make_shared<ui::Label>(ui::Rect{});
        label->setFont(graphics::Font::systemFont(14));
        label->setTextColor(graphics::Color::rgb255(143, 143, 148));
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setNumberOfLines(0);
        background->addSubview(label);
        table.setBackgroundView(background);
    }
    label->setText(text);
    const double header = table.tableHeaderView() ? table.tableHeaderView()->frame().height() : 0;
    // With a table 320 wide the label gets 280, starting at 20; under a header 44 high it sits at
    // 84. The lower bound of 0 covers tables narrower than both insets.
    const double width = std::max(0.0, table.bounds().width() - 2 * kEmptyListNoteInset);
    const graphics::Size fits = label->sizeThatFits({width, 1000});
    label->setFrame({kEmptyListNoteInset, header + 40, width, fits.height});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
}

std::shared_ptr<ui::Label> EmptyListNote::current(const ui::TableView& table) {
    auto background = table.backgroundView();
    // The label has to stay the first subview of the tagged background, since it is looked up
    // there.
    if (!background || background->tag() != kEmptyListNoteTag || background->subviews().empty())
        return nullptr;
    return std::dynamic_pointer_cast<ui::Label>(background->subviews().front());
}
