#pragma once

#include <string>

namespace graphics {

// A font: family, size in points and style. A plain value; its metrics come from the
// text engine (pango over the project's own font set), so they are the same on every
// machine. The system font is DejaVu Sans with Noto Sans CJK for Japanese and other
// CJK text.
class Font {
  public:
    // The system font at the label size.
    Font();

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);
    // A font by the platform's PostScript-style name ("Arial-BoldMT", "HelveticaNeue",
    // "HiraKakuProN-W6"): the weight and slant in the name are kept, the family maps
    // onto the project's font set. Never fails: unknown names give the system family.
    static Font fontWithName(const std::string& name, double size);

    // The platform's standard sizes.
    static double labelFontSize() { return 17.0; }
    static double buttonFontSize() { return 18.0; }
    static double systemFontSize() { return 14.0; }
    static double smallSystemFontSize() { return 12.0; }

    const std::string& familyName() const { return family_; }
    // The name a font is asked for with, e.g. "DejaVuSans-Bold".
    std::string fontName() const;
    double pointSize() const { return size_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    Font withSize(double size) const;

    // Metrics in points. The descender is negative (below the baseline), the line
    // height is ascender − descender: the height of one line of text in this font.
    double ascender() const;
    double descender() const;
    double lineHeight() const;
    double capHeight() const;
    double xHeight() const;

    // A text-engine description, e.g. "DejaVu Sans, Noto Sans CJK JP Bold 12".
    std::string description() const;

    bool operator==(const Font& other) const;
    bool operator!=(const Font& other) const { return !(*this == other); }

  private:
    Font(std::string family, double size, bool bold, bool italic);

    std::string family_;
    double size_ = 17.0;
    bool bold_ = false;
    bool italic_ = false;
};

}  // namespace graphics
