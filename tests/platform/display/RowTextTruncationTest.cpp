// A row's texts, as the window draws them: a label cuts its text short only when the text is
// wider than the room its row gives it, and the edge is exact (a text as wide as the room shows
// whole, one pixel wider is cut).

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/display/Renderer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "support/TestFixture.h"

namespace {

using ui::TableViewCellStyle;

constexpr double kScale = 2;
constexpr double kPixel = 1 / kScale;

// Whether the window draws `label` cut short: drawn clipped instead of truncated, a text that
// fits looks the same, and a text that does not shows no ellipsis.
bool drawnCut(ui::View& row, ui::Label& label) {
    display::Renderer renderer;
    const graphics::Image shown = renderer.snapshot(row, kScale);
    const auto mode = label.lineBreakMode();
    label.setLineBreakMode(graphics::LineBreakMode::Clip);
    const graphics::Image clipped = renderer.snapshot(row, kScale);
    label.setLineBreakMode(mode);
    return !(shown == clipped);
}

class RowTextTruncationTest : public testsupport::Fixture {};

// The widths of the texts below, in the cells' 17-point type: "@tw343123" 102.46875 points
// and "Twitter" 56.97949, which its label takes as 57. A row's room: the cell's width less a
// margin of 15 on each side, and in the title-and-detail style also less the title and a gap
// of 8 before the detail.
TEST_F(RowTextTruncationTest, ALabelIsCutOnlyWhenItsTextIsWiderThanItsRowAllows) {
    struct Case {
        const char* name;
        TableViewCellStyle style;
        double width;
        const char* title;
        std::optional<std::string> detail;
        bool titleCut;
        bool detailCut;
    };
    const Case cases[] = {
        {"a title as wide as its row", TableViewCellStyle::Default, 132.46875, "@tw343123",
         std::nullopt, false, false},
        {"a title a pixel wider than its row", TableViewCellStyle::Default, 132.46875 - kPixel,
         "@tw343123", std::nullopt, true, false},
        {"a detail as wide as the room beside its title", TableViewCellStyle::Value1, 197.46875,
         "Twitter", "@tw343123", false, false},
        {"a detail a pixel wider than the room beside its title", TableViewCellStyle::Value1,
         197.46875 - kPixel, "Twitter", "@tw343123", false, true},
        {"a short detail in a phone's row", TableViewCellStyle::Value1, 320, "Twitter", "@tw343123",
         false, false},
        {"a detail wider than a phone's row leaves the title whole", TableViewCellStyle::Value1,
         320, "Twitter", "@a_very_long_screen_name_indeed", false, true},
        {"a title with no detail takes the whole row", TableViewCellStyle::Value1, 132.46875,
         "@tw343123", std::string(), false, false},
        {"a subtitle as wide as its row", TableViewCellStyle::Subtitle, 102.46875 * 12 / 17 + 30,
         "Twitter", "@tw343123", false, false},
        {"a subtitle a pixel wider than its row", TableViewCellStyle::Subtitle,
         102.46875 * 12 / 17 + 30 - kPixel, "Twitter", "@tw343123", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<ui::TableViewCell>(c.style, "Row");
        cell->setFrame({0, 0, c.width, 44});
        cell->textLabel()->setText(std::string(c.title));
        if (c.detail)
            cell->detailTextLabel()->setText(*c.detail);
        cell->layoutIfNeeded();
        EXPECT_EQ(drawnCut(*cell, *cell->textLabel()), c.titleCut);
        if (c.detail && !c.detail->empty()) {
            EXPECT_EQ(drawnCut(*cell, *cell->detailTextLabel()), c.detailCut);
        }
    }
}

// What the room above rests on: the texts' own widths in the project's fonts.
TEST_F(RowTextTruncationTest, TheTextsAreAsWideAsTheTableSays) {
    const auto width = [](const char* text, double size) {
        return graphics::TextLayout::measure(
                   text, graphics::Font::systemFont(size),
                   {graphics::TextLayout::unlimited, graphics::TextLayout::unlimited})
            .size.width;
    };
    EXPECT_DOUBLE_EQ(width("@tw343123", 17), 102.46875);
    EXPECT_NEAR(width("Twitter", 17), 56.97949, 1e-5);
}

}  // namespace
