#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/Utf16.h"

namespace ui {

// Where characters and words of a text begin and end, in UTF-16 units: the steps the
// caret takes. A character is what a person sees as one (a grapheme cluster: a surrogate
// pair, a letter with its marks, an emoji with its modifiers and joined parts, a flag);
// words are the text's words by the Unicode rules (letters, digits and the underscores
// joining them; CJK text split by dictionary), what lies between them being no word.
namespace TextBoundaries {

bool isHighSurrogate(char16_t c);
bool isLowSurrogate(char16_t c);
// Whether `index` falls between the two halves of a surrogate pair.
bool splitsPair(const std::u16string& units, std::size_t index);
// `range` grown so that neither end falls inside a surrogate pair; a caret goes to the
// start of its character.
foundation::Range wholeCodePoints(const std::u16string& units, foundation::Range range);

// The start of the character that ends at `end` (`end` > 0).
std::size_t previousCharacterStart(const std::u16string& units, std::size_t end);
// The end of the character that starts at `start` (`start` < the length).
std::size_t nextCharacterEnd(const std::u16string& units, std::size_t start);

// Ctrl+Left: the start of the word before `position` (blanks and punctuation between are
// passed over); 0 when there is none.
std::size_t previousWordStart(const std::u16string& units, std::size_t position);
// Ctrl+Right: the end of the word after `position`; the length when there is none.
std::size_t nextWordEnd(const std::u16string& units, std::size_t position);
// The word that `position` touches (a double-click): the run of word characters around
// it, else the run of blanks or the one other character there; empty in an empty text.
foundation::Range wordAround(const std::u16string& units, std::size_t position);

}  // namespace TextBoundaries

}  // namespace ui
