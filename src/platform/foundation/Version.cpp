#include "platform/foundation/Version.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace foundation::version {

namespace {

std::vector<std::string_view> components(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t dot = text.find('.', from);
        parts.push_back(text.substr(from, dot == std::string_view::npos ? dot : dot - from));
        if (dot == std::string_view::npos)
            break;
        from = dot + 1;
    }
    return parts;
}

}  // namespace

int integerValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int compare(std::string_view a, std::string_view b) {
    auto left = components(a);
    auto right = components(b);
    std::size_t shared = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < shared; ++i) {
        int x = integerValue(left[i]);
        int y = integerValue(right[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

float toFloat(std::string_view text) {
    if (text.empty())
        return 0.0f;
    float sum = 0.0f;
    float weight = 1.0f;
    for (std::string_view part : components(text)) {
        sum += static_cast<float>(integerValue(part)) * weight;
        weight *= 0.001f;
    }
    return sum;
}

}  // namespace foundation::version
