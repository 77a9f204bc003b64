#include "platform/foundation/PropertyListTags.h"

#include <cmath>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"

namespace foundation::plist {
namespace {
const Json* onlyMember(const Json& value, const char* tag) {
    if (!value.is_object() || value.size() != 1)
        return nullptr;
    auto it = value.find(tag);
    return it == value.end() ? nullptr : &*it;
}
}  // namespace

Json dataValue(std::span<const std::uint8_t> bytes) {
    return Json{{kDataTag, Base64::encode(bytes)}};
}

Json dateValue(double secondsSince1970) {
    return Json{{kDateTag, secondsSince1970}};
}

std::optional<std::vector<std::uint8_t>> dataFromValue(const Json& value) {
    const Json* text = onlyMember(value, kDataTag);
    if (!text || !text->is_string())
        return std::nullopt;
    return Base64::decode(text->get_ref<const std::string&>());
}

std::optional<double> dateFromValue(const Json& value) {
    const Json* seconds = onlyMember(value, kDateTag);
    if (!seconds || !seconds->is_number())
        return std::nullopt;
    double d = seconds->get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

bool isTagged(const Json& value) {
    return dataFromValue(value).has_value() || dateFromValue(value).has_value();
}

}  // namespace foundation::plist
