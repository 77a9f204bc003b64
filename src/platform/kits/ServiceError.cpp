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

}  // namespace kits
