#include "platform/net/JSONRequestOperation.h"

#include <cctype>

namespace net {

const std::set<std::string>& JSONRequestOperation::defaultAcceptableContentTypes() {
    static const std::set<std::string> types = {"application/json", "text/json", "text/javascript"};
    return types;
}

JSONRequestOperation::JSONRequestOperation(URLRequest request)
    : HTTPRequestOperation(std::move(request)) {
    setAcceptableContentTypes(defaultAcceptableContentTypes());
}

std::shared_ptr<JSONRequestOperation> JSONRequestOperation::JSONRequestOperationWithRequest(
    URLRequest request, JSONSuccess success, JSONFailure failure) {
    auto op = std::make_shared<JSONRequestOperation>(std::move(request));
    op->setCompletionBlockWithSuccess(
        [success = std::move(success)](HTTPRequestOperation& operation) {
            auto& self = static_cast<JSONRequestOperation&>(operation);
            if (success)
                success(self.request(), *self.response(), self.responseJSON());
        },
        [failure = std::move(failure)](HTTPRequestOperation& operation,
                                       const foundation::Error& error) {
            auto& self = static_cast<JSONRequestOperation&>(operation);
            if (failure)
                failure(self.request(), self.response(), error, self.responseJSON());
        });
    return op;
}

void JSONRequestOperation::processResponse() {
    HTTPRequestOperation::processResponse();
    const std::string& body = responseData();
    bool blank = true;
    for (char c : body) {
        if (!std::isspace(static_cast<unsigned char>(c))) {
            blank = false;
            break;
        }
    }
    if (blank)
        return;
    std::string why;
    if (auto parsed = foundation::json::parse(body, &why)) {
        json_ = std::move(*parsed);
    } else if (!error()) {
        mutableError() = foundation::Error(
            foundation::kCocoaErrorDomain, 3840,
            {{foundation::kLocalizedDescriptionKey,
              "The data couldn't be read because it isn't in the correct format."},
             {"NSDebugDescription", why}});
    }
}

}  // namespace net
