#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace foundation {

// One argument of `format`: text, nothing, a number, a character or a boolean.
class FormatArg {
  public:
    enum class Kind { Null, Text, Int, Unsigned, Double, Char, Bool };

    FormatArg(std::nullptr_t) {}
    FormatArg(std::nullopt_t) {}
    FormatArg(const char* text) : kind_(text ? Kind::Text : Kind::Null), text_(text ? text : "") {}
    FormatArg(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::optional<std::string>& text)
        : kind_(text ? Kind::Text : Kind::Null), text_(text.value_or(std::string())) {}
    FormatArg(bool value) : kind_(Kind::Bool), int_(value ? 1 : 0) {}
    FormatArg(char value) : kind_(Kind::Char), int_(static_cast<unsigned char>(value)) {}
    FormatArg(char16_t value) : kind_(Kind::Char), int_(value) {}
    FormatArg(char32_t value) : kind_(Kind::Char), int_(value) {}
    FormatArg(float value) : kind_(Kind::Double), double_(value) {}
    FormatArg(double value) : kind_(Kind::Double), double_(value) {}
    FormatArg(long double value) : kind_(Kind::Double), double_(static_cast<double>(value)) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>) FormatArg(T value) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int;
            int_ = static_cast<int64_t>(value);
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = static_cast<uint64_t>(value);
        }
    }
    template <class E>
    requires std::is_enum_v<E> FormatArg(E value)
        : FormatArg(static_cast<std::underlying_type_t<E>>(value)) {}

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    int64_t asInt() const;
    uint64_t asUnsigned() const;
    double asDouble() const;
    // "%@": text as is, nothing as "(null)", a number as its decimal text.
    std::string description() const;

  private:
    Kind kind_ = Kind::Null;
    std::string text_;
    int64_t int_ = 0;
    uint64_t unsigned_ = 0;
    double double_ = 0;
};

// printf-style formatting with the conventions of the application's platform:
//   %@ an object's text ("(null)" for nothing; numbers as decimal text);
//   %d %i %u %o %x %X %c %C %s %f %F %e %E %g %G %a %A %%, with flags "-+ #0", width,
//   precision ("*" reads an argument) and length modifiers (hh h l ll q z t j L);
//   positional arguments "%2$@". Unused arguments are ignored; a missing one prints
//   nothing.
std::string formatArguments(std::string_view fmt, const std::vector<FormatArg>& args);

template <class... Args>
std::string format(std::string_view fmt, Args&&... args) {
    return formatArguments(fmt, std::vector<FormatArg>{FormatArg(std::forward<Args>(args))...});
}

// A double as the platform writes one: the shortest decimal text that reads back as the
// same value ("8.1", "1767225600.5", "1e+20"); integral values without a fraction.
std::string decimalText(double value);

// An integer in decimal style with "," between groups of three digits ("1,234,567").
std::string groupedDecimal(int64_t value);

}  // namespace foundation
