#include "platform/foundation/Error.h"

namespace foundation {

Error::Error(std::string d, long c, Json info)
    : domain(std::move(d)),
      code(c),
      userInfo(info.is_object() ? std::move(info) : Json::object()) {}

std::string Error::localizedDescription() const {
    if (auto text = json::optionalString(userInfo, kLocalizedDescriptionKey))
        return *text;
    return "The operation couldn\u2019t be completed. (" + domain + " error " +
           std::to_string(code) + ".)";
}

std::string Error::description() const {
    return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" +
           localizedDescription() + "\"";
}

}  // namespace foundation
