#include "platform/kits/ServiceError.h"

#include "platform/foundation/Json.h"

namespace kits {

foundation::Error serviceError(const char* domain, long code, const std::string& description,
                               long status, const char* bodyKey, const Json* body) {
    Json info = Json::object();
    info[foundation::kLocalizedDescriptionKey] = description;
    if (status != 0)
        info["HTTPStatusCode"] = std::to_string(status);
    if (bodyKey && body)
        info[bodyKey] = *body;
    return foundation::Error(domain, code, std::move(info));
}

std::optional<Json> worldRefusal(long status, const std::string& body) {
    if (status < 400)
        return std::nullopt;
    const auto json = foundation::json::parse(body);
    return worldRefusal(status, json ? &*json : nullptr);
}

std::optional<Json> worldRefusal(long status, const Json* answer) {
    if (status < 400 || !answer)
        return std::nullopt;
    const Json* error = foundation::json::get(*answer, "error");
    if (!foundation::json::isDictionary(error))
        return std::nullopt;
    const auto code = foundation::json::stringFromValue(foundation::json::get(*error, "code"));
    if (!code || code->rfind("err.", 0) != 0)
        return std::nullopt;
    return *error;
}

}  // namespace kits
