/*
 * Expands printf-style text into a string, and turns single numbers into text. formatArguments
 * walks the format once, copies literal stretches, gathers each conversion into a Spec, picks its
 * argument by number or as the next in line, and hands both to formatOne. Text and characters are
 * padded here by character count, while numbers are first converted by FormatArg to a 64-bit
 * integer or a double and then printed by snprintf. The spec given to snprintf is rebuilt to match
 * that converted type, so a letter that disagrees with its argument converts the value instead of
 * reading it as the wrong type.
 */
#include "platform/foundation/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace foundation {

namespace {

// Writes c as one to four UTF-8 bytes: a lead byte whose high bits tell the length, then
// continuation bytes of six bits each. U+20AC falls in the three-byte branch and becomes 0xE2 0x82
// 0xAC.
void appendCodePoint(std::string& out, uint32_t c) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form, so U+FFFD is written in their
    // place.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Characters (not bytes) of UTF-8 text, for widths and precisions of text.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Continuation bytes have the form 10xxxxxx; skipping them makes the two bytes of "é"
        // count once.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

// Cuts only in front of a byte that starts a character, so the continuation bytes of the last one
// kept stay with it: two characters of "héllo" end at byte 3, giving "hé". Text with fewer
// characters comes back whole.
std::string prefixCharacters(std::string_view text, std::size_t characters) {
    std::size_t i = 0;
    std::size_t seen = 0;
    for (; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters)
                break;
            ++seen;
        }
    }
    return std::string(text.substr(0, i));
}

// The spec must hold exactly the conversions that fit the types in values, since snprintf cannot
// check them. A first try goes to the stack buffer; snprintf reports the full length even when it
// cuts the output, and that length sizes the second try. A failed conversion gives an empty
// string.
template <class... T>
std::string printfText(const std::string& spec, T... values) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), values...);
    if (n < 0)
        return {};
    // A length of exactly 128 already needs the larger buffer, because the closing NUL takes one
    // of the bytes.
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), values...);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Widths and precisions beyond this are taken as this: no text needs more, and a value
// from outside must not make one conversion ask for gigabytes.
constexpr int kMaximumWidth = 100000;

// Clamping while the value is still 64 bits wide keeps the cast to int in range.
int clampedCount(int64_t count) {
    return static_cast<int>(std::clamp<int64_t>(count, 0, kMaximumWidth));
}

// One parsed conversion. A width or precision of -1 means none was given, which differs from 0:
// "%.0f" prints no fraction, "%f" prints six digits.
struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = 0;
};

// Pads with spaces only, on the left unless the "-" flag is set; the "0" flag has no effect on
// text. Width counts characters, so "é" in a width of 3 gets two spaces although it is two bytes
// long.
std::string padded(std::string text, const Spec& spec) {
    if (spec.width < 0)
        return text;
    std::size_t count = characterCount(text);
    auto width = static_cast<std::size_t>(spec.width);
    if (count >= width)
        return text;
    std::string pad(width - count, ' ');
    return spec.flags.find('-') != std::string::npos ? text + pad : pad + text;
}

// Takes the length modifier from the caller and not from spec.length, because it must describe the
// type really passed to snprintf.
std::string printfSpec(const Spec& spec, const char* length, char conversion) {
    std::string s = "%" + spec.flags;
    if (spec.width >= 0)
        s += std::to_string(spec.width);
    if (spec.precision >= 0)
        s += "." + std::to_string(spec.precision);
    return s + length + conversion;
}

// A null arg means the argument list was too short, which is not the same as a Null argument: "%@"
// prints "(null)" for the latter and only its padding for the former. Numeric conversions without
// an argument print nothing, not even padding.
std::string formatOne(const Spec& spec, const FormatArg* arg) {
    static const FormatArg kNothing(nullptr);
    const FormatArg& value = arg ? *arg : kNothing;
    switch (spec.conversion) {
        case '@':
        case 's':
        case 'S':
        case 'p': {
            if (!arg)
                return padded({}, spec);
            std::string text = value.description();
            if (spec.precision >= 0)
                text = prefixCharacters(text, static_cast<std::size_t>(spec.precision));
            return padded(std::move(text), spec);
        }
        case 'c':
        case 'C': {
            if (!arg)
                return padded({}, spec);
            std::string text;
            if (value.kind() == FormatArg::Kind::Text) {
                text = value.text().substr(0, 1);
            } else {
                uint64_t code = value.asUnsigned();
                // A plain "%c" keeps the low byte only, as C converts its argument to unsigned
                // char; "%C" and "%lc" keep the larger code.
                if (spec.conversion == 'c' && spec.length.empty())
                    code &= 0xFF;
                appendCodePoint(text, static_cast<uint32_t>(code));
            }
            return padded(std::move(text), spec);
        }
        case 'd':
        case 'i': {
            if (!arg)
                return {};
            int64_t v = value.asInt();
            // Narrowing wraps as in C: 300 under "%hhd" prints 44.
            if (spec.length == "hh")
                v = static_cast<signed char>(v);
            if (spec.length == "h")
                v = static_cast<short>(v);
            // The value is 64 bits wide whatever modifier was written, so "ll" is used throughout
            // and "%d" prints 5000000000 in full.
            return printfText(printfSpec(spec, "ll", 'd'), static_cast<long long>(v));
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            if (!arg)
                return {};
            uint64_t v = value.kind() == FormatArg::Kind::Int ? static_cast<uint64_t>(value.asInt())
                                                              : value.asUnsigned();
            // Without a long modifier the platform reads a 32-bit unsigned value.
            if (spec.length == "hh") {
                v = static_cast<uint8_t>(v);
            } else if (spec.length == "h") {
                v = static_cast<uint16_t>(v);
            } else if (spec.length.empty() && value.kind() == FormatArg::Kind::Int &&
                       value.asInt() < 0 && value.asInt() >= INT32_MIN) {
                // Dropping the upper half makes -1 print as 4294967295 under "%u". A value below
                // INT32_MIN did not come from 32 bits and keeps its 64.
                v = static_cast<uint32_t>(v);
            }
            return printfText(printfSpec(spec, "ll", spec.conversion),
                              static_cast<unsigned long long>(v));
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            if (!arg)
                return {};
            // No modifier is passed on, not even "L": the argument is held as a double, and
            // snprintf would otherwise expect a long double.
            return printfText(printfSpec(spec, "", spec.conversion), value.asDouble());
        }
        // formatArguments lets through only the letters it lists, so a new conversion has to be
        // added both there and in this switch; with a case missing here it would print nothing.
        default:
            return {};
    }
}

bool isLengthChar(char c) {
    return c == 'h' || c == 'l' || c == 'q' || c == 'z' || c == 't' || c == 'j' || c == 'L';
}

}  // namespace

// Reads whichever kind is held as a signed integer. Unsigned values above INT64_MAX wrap to
// negative ones, and text gives its leading number: "12abc" is 12, "abc" is 0.
int64_t FormatArg::asInt() const {
    switch (kind_) {
        case Kind::Int:
        case Kind::Char:
        case Kind::Bool:
            return int_;
        case Kind::Unsigned:
            return static_cast<int64_t>(unsigned_);
        case Kind::Double:
            if (std::isnan(double_))
                return 0;
            // Casting a double outside the int64_t range is undefined, so the ends are caught
            // first. The literal is 2^63, the first double past INT64_MAX, hence the inclusive
            // comparison.
            if (double_ >= 9.2233720368547758e18)
                return INT64_MAX;
            if (double_ <= -9.2233720368547758e18)
                return INT64_MIN;
            return static_cast<int64_t>(double_);
        case Kind::Text:
            return std::strtoll(text_.c_str(), nullptr, 10);
        case Kind::Null:
            return 0;
    }
    return 0;
}

uint64_t FormatArg::asUnsigned() const {
    if (kind_ == Kind::Unsigned)
        return unsigned_;
    return static_cast<uint64_t>(asInt());
}

double FormatArg::asDouble() const {
    switch (kind_) {
        case Kind::Double:
            return double_;
        case Kind::Unsigned:
            return static_cast<double>(unsigned_);
        case Kind::Text:
            return std::strtod(text_.c_str(), nullptr);
        default:
            return static_cast<double>(asInt());
    }
}

std::string FormatArg::description() const {
    switch (kind_) {
        case Kind::Null:
            return "(null)";
        case Kind::Text:
            return text_;
        case Kind::Int:
        case Kind::Bool:
            return std::to_string(int_);
        case Kind::Char: {
            std::string out;
            appendCodePoint(out, static_cast<uint32_t>(int_));
            return out;
        }
        case Kind::Unsigned:
            return std::to_string(unsigned_);
        case Kind::Double:
            return decimalText(double_);
    }
    return {};
}

std::string decimalText(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Whole numbers below 1e16 are written out in full; larger ones go to the loop below, where
    // 1e20 becomes "1e+20".
    if (value == std::floor(value) && std::fabs(value) < 1e16) {
        // Negative zero equals 0, and replacing it avoids printing "-0".
        return printfText(std::string("%.0f"), value == 0 ? 0.0 : value);
    }
    // Tries fewer digits first and stops when the text reads back as the same value. 8.1 succeeds
    // at 15 digits, as %g drops trailing zeros, while 0.1 + 0.2 needs 17 and gives
    // "0.30000000000000004".
    for (int digits = 15; digits <= 17; ++digits) {
        std::string text = printfText("%." + std::to_string(digits) + "g", value);
        if (std::strtod(text.c_str(), nullptr) == value)
            return text;
    }
    return printfText(std::string("%.17g"), value);
}

// Works from the right so that earlier insertions do not shift later positions: 1234567 becomes
// "1234,567", then "1,234,567". Starting the count after the sign keeps -123 from turning into
// "-,123".
std::string groupedDecimal(int64_t value) {
    std::string digits = std::to_string(value);
    std::size_t first = (value < 0) ? 1 : 0;
    for (std::size_t at = digits.size(); at > first + 3;) {
        at -= 3;
        digits.insert(at, 1, ',');
    }
    return digits;
}

std::string formatArguments(std::string_view fmt, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    std::size_t next = 0;  // the next argument for a non-positional conversion
    // A null result stands for an argument that was not supplied; formatOne and the width and
    // precision code each handle it.
    auto take = [&](std::size_t index) -> const FormatArg* {
        return index < args.size() ? &args[index] : nullptr;
    };
    // Advances i past the whole run of digits but stops adding them once n exceeds kMaximumWidth,
    // so a long run cannot overflow int. Without digits it returns 0 and leaves i alone.
    auto readNumber = [&](std::size_t& i) {
        int n = 0;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
            if (n <= kMaximumWidth)
                n = n * 10 + (fmt[i] - '0');
            ++i;
        }
        return n;
    };

    for (std::size_t i = 0; i < fmt.size();) {
        char c = fmt[i];
        if (c != '%') {
            std::size_t stop = fmt.find('%', i);
            if (stop == std::string_view::npos)
                stop = fmt.size();
            out.append(fmt.substr(i, stop - i));
            i = stop;
            continue;
        }
        std::size_t start = i++;
        if (i < fmt.size() && fmt[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        Spec spec;
        std::optional<std::size_t> position;
        // "%N$": an explicit argument number (1-based).
        {
            // Looks ahead with a copy of i, as digits without "$" are a width: in "%5d" i stays
            // put and the 5 is read again below. Requiring n > 0 keeps n - 1 from wrapping.
            std::size_t j = i;
            int n = readNumber(j);
            if (j > i && j < fmt.size() && fmt[j] == '$' && n > 0) {
                position = static_cast<std::size_t>(n - 1);
                i = j + 1;
            }
        }
        while (i < fmt.size() &&
               std::string_view("-+ #0'").find(fmt[i]) != std::string_view::npos) {
            // The apostrophe is skipped without being stored, and a repeated flag is stored once.
            if (fmt[i] != '\'' && spec.flags.find(fmt[i]) == std::string::npos)
                spec.flags.push_back(fmt[i]);
            ++i;
        }
        if (i < fmt.size() && fmt[i] == '*') {
            ++i;
            std::size_t j = i;
            int n = readNumber(j);
            const FormatArg* w = nullptr;
            if (j > i && j < fmt.size() && fmt[j] == '$' && n > 0) {
                w = take(static_cast<std::size_t>(n - 1));
                i = j + 1;
            } else {
                // A width taken from the list uses up an argument before the value does: "%*d"
                // with 5 and 42 prints 42 in a width of 5.
                w = take(next++);
            }
            int64_t width = w ? w->asInt() : 0;
            if (width < 0) {
                // A negative width left-justifies; its size is clamped before it is
                // negated (INT64_MIN has no positive counterpart).
                if (spec.flags.find('-') == std::string::npos)
                    spec.flags.push_back('-');
                width = width < -kMaximumWidth ? kMaximumWidth : -width;
            }
            spec.width = clampedCount(width);
        } else if (i < fmt.size() && fmt[i] >= '1' && fmt[i] <= '9') {
            // A leading 0 cannot get here, since the flag loop has already taken it.
            spec.width = clampedCount(readNumber(i));
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                std::size_t j = i;
                int n = readNumber(j);
                const FormatArg* p = nullptr;
                if (j > i && j < fmt.size() && fmt[j] == '$' && n > 0) {
                    p = take(static_cast<std::size_t>(n - 1));
                    i = j + 1;
                } else {
                    p = take(next++);
                }
                // A negative or missing precision argument counts as no precision at all, unlike a
                // negative width.
                int64_t precision = p ? p->asInt() : -1;
                spec.precision = precision < 0 ? -1 : clampedCount(precision);
            } else {
                // A dot without digits means precision 0, as in C.
                spec.precision = clampedCount(readNumber(i));
            }
        }
        while (i < fmt.size() && isLengthChar(fmt[i]))
            spec.length.push_back(fmt[i++]);
        if (i >= fmt.size()) {
            out.append(fmt.substr(start));  // an unfinished conversion stays as written
            break;
        }
        spec.conversion = fmt[i++];
        if (std::string_view("@sSpcCdiuoxXfFeEgGaA").find(spec.conversion) ==
            std::string_view::npos) {
            out.append(fmt.substr(start, i - start));  // unknown conversions stay as written
            continue;
        }
        // Taken only after the letter is known to be valid, so an unknown conversion does not use
        // up a value. A numbered conversion leaves next unchanged.
        const FormatArg* arg = position ? take(*position) : take(next++);
        out.append(formatOne(spec, arg));
    }
    return out;
}

}  // namespace foundation
