#pragma once

namespace graphics {

// The platform's line-break modes, with its numbering.
enum class LineBreakMode {
    WordWrap = 0,
    CharWrap = 1,
    Clip = 2,
    TruncateHead = 3,
    TruncateTail = 4,
    TruncateMiddle = 5,
};

// The platform's alignments: 0 left, 1 centre, 2 right.
enum class TextAlignment {
    Left = 0,
    Center = 1,
    Right = 2,
    Justified = 3,
    Natural = 4,
};

enum class UnderlineStyle {
    None = 0,
    Single = 1,
    Double = 9,
};

// How paragraphs of a text are laid out.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double lineSpacing = 0;  // points added between lines
    bool operator==(const ParagraphStyle&) const = default;
};

}  // namespace graphics
