/*
 * Makes font values and fetches their metrics from the shared text engine. Whichever way a font is
 * made, its family comes from TextEngine::systemFamilies(), so fonts differ by size, bold and
 * italic. Each metric is looked up in the engine on every call, under the engine's lock, and
 * nothing is cached in the font.
 */
#include "platform/graphics/Font.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/graphics/TextEngine.h"

namespace graphics {
namespace {

bool containsNoCase(const std::string& text, const char* word) {
    std::string a = text, b = word;
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // non-ASCII bytes give where char is signed.
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(b.begin(), b.end(), b.begin(), [](unsigned char c) { return std::tolower(c); });
    return a.find(b) != std::string::npos;
}

}  // namespace

Font::Font() : Font(TextEngine::systemFamilies(), labelFontSize(), false, false) {}

// A zero, negative or NaN size fails the test and becomes the label size, so withSize(0) gives 17
// points.
Font::Font(std::string family, double size, bool bold, bool italic)
    : family_(std::move(family)),
      size_(size > 0 ? size : labelFontSize()),
      bold_(bold),
      italic_(italic) {}

Font Font::systemFont(double size) {
    return Font(TextEngine::systemFamilies(), size, false, false);
}
Font Font::boldSystemFont(double size) {
    return Font(TextEngine::systemFamilies(), size, true, false);
}
Font Font::italicSystemFont(double size) {
    return Font(TextEngine::systemFamilies(), size, false, true);
}

// The words count anywhere in the name: "Arial-BoldItalicMT" gives bold and italic,
// "HiraKakuProN-W3" neither.
Font Font::fontWithName(const std::string& name, double size) {
    // Weight words of the platform's font names; W6 and above of the Japanese families
    // are the bold cuts.
    bool bold = containsNoCase(name, "bold") || containsNoCase(name, "heavy") ||
                containsNoCase(name, "black") || containsNoCase(name, "-W6") ||
                containsNoCase(name, "-W7") || containsNoCase(name, "-W8") ||
                containsNoCase(name, "-W9");
    bool italic = containsNoCase(name, "italic") || containsNoCase(name, "oblique");
    return Font(TextEngine::systemFamilies(), size, bold, italic);
}

// Built from the style flags alone, without family_; passing the result to fontWithName gives the
// same style back.
std::string Font::fontName() const {
    std::string name = "DejaVuSans";
    if (bold_ && italic_)
        return name + "-BoldOblique";
    if (bold_)
        return name + "-Bold";
    if (italic_)
        return name + "-Oblique";
    return name;
}

Font Font::withSize(double size) const {
    return Font(family_, size, bold_, italic_);
}

double Font::ascender() const {
    auto& engine = TextEngine::shared();
    // A local, so it is released only after the return expression has read the metric.
    auto lock = engine.lock();
    return engine.metrics(*this).ascender;
}

double Font::descender() const {
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    return engine.metrics(*this).descender;
}

double Font::lineHeight() const {
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    return engine.metrics(*this).lineHeight;
}

double Font::capHeight() const {
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    return engine.metrics(*this).capHeight;
}

double Font::xHeight() const {
    auto& engine = TextEngine::shared();
    auto lock = engine.lock();
    return engine.metrics(*this).xHeight;
}

std::string Font::description() const {
    std::ostringstream out;
    out << family_;
    if (bold_)
        out << " Bold";
    if (italic_)
        out << " Oblique";
    // The stream drops trailing zeros: 17.0 is written as 17, 12.5 as 12.5.
    out << ' ' << size_;
    return out.str();
}

bool Font::operator==(const Font& o) const {
    return family_ == o.family_ && size_ == o.size_ && bold_ == o.bold_ && italic_ == o.italic_;
}

}  // namespace graphics
