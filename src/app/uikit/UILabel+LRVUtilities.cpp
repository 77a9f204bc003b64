#include "app/uikit/UILabel+LRVUtilities.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Label.h"

namespace LRVUtilities {

namespace {

using graphics::TextLayout;

// The length in bytes of the UTF-8 character starting at `text[i]`.
std::size_t characterLength(const std::string& text, std::size_t i) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80       ? 1
                    : lead >> 5 == 6  ? 2
                    : lead >> 4 == 14 ? 3
                    : lead >> 3 == 30 ? 4
                                      : 1;
    return std::min(n, text.size() - i);
}

}  // namespace

graphics::Size sizeForText(const ui::Label& label) {
    const std::string text = label.text().value_or("");
    return TextLayout::sizeOfText(text, label.font(),
                                  {label.bounds().width(), TextLayout::unlimited},
                                  graphics::LineBreakMode::WordWrap);
}

graphics::Size sizeForAttributedText(const ui::Label& label) {
    if (!label.attributedText())
        return {};
    auto metrics = TextLayout::measure(*label.attributedText(),
                                       {label.bounds().width(), TextLayout::unlimited});
    return {std::ceil(metrics.size.width), std::ceil(metrics.size.height)};
}

std::vector<std::string> linesGroupForLinesCount(const ui::Label& label, long count) {
    std::vector<std::string> groups;
    const std::string text = label.text().value_or("");
    if (text.empty())
        return groups;
    const graphics::Font font = label.font();
    const graphics::Size box{label.bounds().width(), TextLayout::unlimited};
    const double limit = double(count) * std::ceil(font.lineHeight());
    // Character boundaries, so that no piece splits a character.
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i))
        bounds.push_back(i);
    bounds.push_back(text.size());
    // A line break that ends a piece belongs to it: the next piece starts on a new line.
    auto fits = [&](std::size_t from, std::size_t to) {
        std::string_view piece(text.data() + from, to - from);
        if (piece.size() > 1 && piece.back() == '\n')
            piece.remove_suffix(1);
        return TextLayout::sizeOfText(std::string(piece), font, box).height <= limit;
    };
    // Each piece grows by doubling until it no longer fits, then the longest fitting end
    // is searched between: a few layouts of about a piece's length each, so long texts
    // take time in proportion to their length.
    std::size_t first = 0;
    const std::size_t last = bounds.size() - 1;
    while (first < last) {
        std::size_t good = first + 1;  // at least one character per piece
        std::size_t step = 32;
        std::size_t bad = last + 1;
        while (good < last) {
            const std::size_t probe = std::min(last, good + step);
            if (fits(bounds[first], bounds[probe])) {
                good = probe;
                step *= 2;
            } else {
                bad = probe;
                break;
            }
        }
        while (bad - good > 1) {
            const std::size_t middle = good + (bad - good) / 2;
            if (fits(bounds[first], bounds[middle]))
                good = middle;
            else
                bad = middle;
        }
        groups.push_back(text.substr(bounds[first], bounds[good] - bounds[first]));
        first = good;
    }
    return groups;
}

std::vector<std::string> lines(const ui::Label& label) {
    return linesGroupForLinesCount(label, 1);
}

void fitMemberName(ui::Label& label) {
    label.setNumberOfLines(1);
    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.75);
}

void widenToRowEnd(const std::vector<std::shared_ptr<ui::Label>>& labels, const ui::View& content,
                   const ui::View* button) {
    constexpr double kGap = 10;
    const double end =
        button && !button->isHidden() ? button->frame().x() : content.bounds().width();
    for (const auto& label : labels) {
        if (!label)
            continue;
        graphics::Rect frame = label->frame();
        frame.size.width = std::max(0.0, end - kGap - frame.x());
        label->setFrame(frame);
    }
}

}  // namespace LRVUtilities
