#include "app/uikit/UILabel+LRVUtilities.h"

#include <cmath>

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
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = characterLength(text, i);
        std::string candidate = current + text.substr(i, n);
        i += n;
        if (i >= text.size()) {
            groups.push_back(std::move(candidate));
            break;
        }
        double height = TextLayout::sizeOfText(candidate, font, box).height;
        if (height > limit) {
            groups.push_back(std::move(current));
            current = text.substr(i - n, n);
        } else {
            current = std::move(candidate);
        }
    }
    return groups;
}

std::vector<std::string> lines(const ui::Label& label) {
    return linesGroupForLinesCount(label, 1);
}

}  // namespace LRVUtilities
