#include "platform/graphics/AttributedString.h"

#include <algorithm>
#include <sstream>

namespace graphics {
namespace {

// Length in bytes of the UTF-8 sequence led by `lead`; 1 for stray bytes.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

}  // namespace

std::size_t AttributedString::utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::size_t AttributedString::byteOffset(const std::string& text, std::size_t utf16Index) {
    std::size_t units = 0, i = 0;
    while (i < text.size()) {
        std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        std::size_t u = n == 4 ? 2 : 1;
        if (units + u > utf16Index)
            break;
        units += u;
        i += n;
    }
    return i;
}

std::size_t AttributedString::utf16Offset(const std::string& text, std::size_t byteIndex) {
    std::size_t units = 0, i = 0;
    byteIndex = std::min(byteIndex, text.size());
    while (i < byteIndex) {
        std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        if (i + n > byteIndex)
            break;
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::vector<std::size_t> AttributedString::byteOffsets(const std::string& text) {
    std::vector<std::size_t> offsets;
    offsets.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        offsets.push_back(i);
        if (n == 4)
            offsets.push_back(i);  // a position inside a surrogate pair rounds down
        i += n;
    }
    offsets.push_back(text.size());
    return offsets;
}

AttributedString::AttributedString(std::string text)
    : text_(std::move(text)), length_(utf16Length(text_)) {}

AttributedString::AttributedString(std::string text, const Font& font, const Color& color)
    : AttributedString(std::move(text)) {
    setFont(font, {0, length_});
    setColor(color, {0, length_});
}

TextRange AttributedString::clip(TextRange range) const {
    std::size_t start = std::min(range.location, length_);
    std::size_t end = range.length > length_ - start ? length_ : start + range.length;
    return {start, end - start};
}

void AttributedString::add(Span span) {
    span.range = clip(span.range);
    if (span.range.length == 0)
        return;
    spans_.push_back(std::move(span));
}

void AttributedString::setFont(const Font& font, TextRange range) {
    Span s{Span::Kind::Font, range, font, {}, {}, {}};
    add(std::move(s));
}

void AttributedString::setColor(const Color& color, TextRange range) {
    Span s{Span::Kind::Color, range, {}, color, {}, {}};
    add(std::move(s));
}

void AttributedString::setLink(const std::string& url, TextRange range) {
    Span s{Span::Kind::Link, range, {}, {}, url, {}};
    add(std::move(s));
}

void AttributedString::removeLinks(TextRange range) {
    Span s{Span::Kind::NoLink, range, {}, {}, {}, {}};
    add(std::move(s));
}

void AttributedString::setUnderline(UnderlineStyle style, TextRange range) {
    Span s{Span::Kind::Underline, range, {}, {}, {}, style};
    add(std::move(s));
}

void AttributedString::setBackgroundColor(const Color& color, TextRange range) {
    Span s{Span::Kind::Background, range, {}, color, {}, {}};
    add(std::move(s));
}

void AttributedString::append(const AttributedString& other) {
    std::size_t shift = length_;
    text_ += other.text_;
    length_ += other.length_;
    for (Span s : other.spans_) {
        s.range.location += shift;
        spans_.push_back(std::move(s));
    }
}

namespace {
bool covers(const TextRange& r, std::size_t index) {
    return index >= r.location && index < r.end();
}
}  // namespace

Font AttributedString::fontAt(std::size_t index) const {
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it)
        if (it->kind == Span::Kind::Font && covers(it->range, index))
            return it->font;
    return defaultFont();
}

Color AttributedString::colorAt(std::size_t index) const {
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it)
        if (it->kind == Span::Kind::Color && covers(it->range, index))
            return it->color;
    return defaultColor();
}

std::optional<std::string> AttributedString::linkAt(std::size_t index) const {
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it) {
        if (!covers(it->range, index))
            continue;
        if (it->kind == Span::Kind::Link)
            return it->link;
        if (it->kind == Span::Kind::NoLink)
            return std::nullopt;
    }
    return std::nullopt;
}

UnderlineStyle AttributedString::underlineAt(std::size_t index) const {
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it)
        if (it->kind == Span::Kind::Underline && covers(it->range, index))
            return it->underline;
    return UnderlineStyle::None;
}

std::optional<Color> AttributedString::backgroundColorAt(std::size_t index) const {
    for (auto it = spans_.rbegin(); it != spans_.rend(); ++it)
        if (it->kind == Span::Kind::Background && covers(it->range, index))
            return it->color;
    return std::nullopt;
}

std::vector<AttributedString::Link> AttributedString::links() const {
    std::vector<Link> result;
    bool any = std::any_of(spans_.begin(), spans_.end(),
                           [](const Span& s) { return s.kind == Span::Kind::Link; });
    if (!any)
        return result;
    // What linkAt answers changes only where a link span starts or ends: asked once for each
    // stretch between those places instead of for every unit.
    std::vector<std::size_t> cuts{0, length_};
    for (const auto& span : spans_) {
        if (span.kind != Span::Kind::Link && span.kind != Span::Kind::NoLink)
            continue;
        cuts.push_back(std::min(span.range.location, length_));
        cuts.push_back(std::min(span.range.end(), length_));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const std::size_t from = cuts[k], to = cuts[k + 1];
        auto link = linkAt(from);
        if (!link)
            continue;
        if (!result.empty() && result.back().range.end() == from && result.back().url == *link)
            result.back().range.length += to - from;
        else
            result.push_back({{from, to - from}, *link});
    }
    return result;
}

std::string AttributedString::cacheKey() const {
    std::ostringstream out;
    out.precision(17);
    out << text_.size() << ':' << text_ << '|' << int(paragraph_.alignment) << ','
        << int(paragraph_.lineBreakMode) << ',' << paragraph_.lineSpacing;
    for (const auto& s : spans_) {
        out << '|' << int(s.kind) << ',' << s.range.location << ',' << s.range.length;
        switch (s.kind) {
            case Span::Kind::Font:
                out << ',' << s.font.description();
                break;
            case Span::Kind::Underline:
                out << ',' << int(s.underline);
                break;
            default:
                break;  // colours and links do not change the layout
        }
    }
    return out.str();
}

bool AttributedString::operator==(const AttributedString& other) const {
    if (text_ != other.text_ || !(paragraph_ == other.paragraph_))
        return false;
    for (std::size_t i = 0; i < length_; ++i) {
        if (fontAt(i) != other.fontAt(i) || colorAt(i) != other.colorAt(i) ||
            linkAt(i) != other.linkAt(i) || underlineAt(i) != other.underlineAt(i) ||
            backgroundColorAt(i) != other.backgroundColorAt(i))
            return false;
    }
    return true;
}

}  // namespace graphics
