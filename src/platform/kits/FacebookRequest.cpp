#include "platform/kits/FacebookRequest.h"

#include <utility>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/kits/FacebookSession.h"
#include "platform/kits/ServiceError.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/MultipartFormData.h"

namespace kits {

namespace {

using foundation::Error;

Error facebookError(long code, const std::string& description, long status = 0,
                    const Json* body = nullptr) {
    return serviceError(kFacebookErrorDomain, code, description, status,
                        kFacebookParsedJSONResponseKey, body);
}

}  // namespace

FacebookRequest::FacebookRequest(std::shared_ptr<FacebookSession> session, std::string graphPath,
                                 Json parameters, std::string HTTPMethod)
    : session_(std::move(session)),
      path_(std::move(graphPath)),
      parameters_(parameters.is_object() ? std::move(parameters) : Json::object()),
      method_(std::move(HTTPMethod)) {
    while (!path_.empty() && path_.front() == '/')
        path_.erase(path_.begin());
}

FacebookRequest FacebookRequest::requestForMe() {
    return FacebookRequest(FacebookSession::activeSession(), "me");
}

void FacebookRequest::addImage(const std::string& name, std::string jpegData) {
    images_.emplace_back(name, std::move(jpegData));
}

void FacebookRequest::start(Handler handler) const {
    if (!session_ || !session_->isOpen() || session_->accessToken().empty()) {
        foundation::dispatch::main([handler = std::move(handler)] {
            if (handler)
                handler(Json(), facebookError(kFacebookSessionNotOpen,
                                              "The Facebook session is not open."));
        });
        return;
    }
    net::HTTPClient client(
        foundation::Config::shared().string("facebook.baseURL", "https://graph.facebook.com/"));
    net::URLRequest request;
    if (images_.empty()) {
        request = client.requestWithMethod(method_, path_, parameters_);
    } else {
        request = client.multipartFormRequestWithMethod(
            method_, path_, parameters_, [this](net::MultipartFormData& form) {
                for (const auto& [name, data] : images_)
                    form.appendPartWithFileData(data, name, name + ".jpg", "image/jpeg");
            });
    }
    request.setValue("OAuth " + session_->accessToken(), "Authorization");
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    operation->setAcceptableStatusCodes(100, 599);
    operation->setCompletionBlockWithSuccess(
        [handler](net::HTTPRequestOperation& op) {
            if (!handler)
                return;
            const long status = op.response() ? op.response()->statusCode() : 0;
            const auto json = foundation::json::parse(op.responseData());
            if (status < 200 || status > 299) {
                std::string message =
                    "Facebook answered with HTTP status " + std::to_string(status) + ".";
                if (json) {
                    if (const Json* error = foundation::json::get(*json, "error")) {
                        message = foundation::json::string(*error, "message", message);
                    }
                }
                Error failure =
                    facebookError(kFacebookHTTPError, message, status, json ? &*json : nullptr);
                // A local world standing in for Facebook says why it refused, in its envelope.
                if (auto refusal = worldRefusal(status, json ? &*json : nullptr)) {
                    Json info = failure.userInfo();
                    info["error"] = std::move(*refusal);
                    failure = Error(failure.domain, failure.code, std::move(info));
                }
                return handler(Json(), failure);
            }
            // Graph answers a JSON object; a bare "true" answers some deletions.
            if (!json || !(json->is_object() || json->is_array() || json->is_boolean())) {
                return handler(Json(), facebookError(kFacebookBadAnswer,
                                                     "Facebook's answer is not JSON.", status));
            }
            handler(*json, std::nullopt);
        },
        [handler](net::HTTPRequestOperation&, const Error& error) {
            if (handler)
                handler(Json(), error);
        });
    operation->start();
}

}  // namespace kits
