#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace net {
class MultipartFormData;
}  // namespace net
class MemberSession;

// The method of a request of the own service; the values are the service's method codes.
enum class APIMethod : int { GET = 0, POST = 1, PUT = 2, DELETE = 3 };

// How the parameters travel: plain (in the query for GET and DELETE, form-encoded in the body
// otherwise) or as the fields of a multipart form whose file parts the builder appends.
enum class APIRequestKind : int { Plain = 0, Multipart = 1 };

// One request of the own service, not yet sent. Designated initialisers name what differs from
// a plain GET without parameters:
//
//     APIManager::apiRequest({.method = APIMethod::POST, .urlPath = "/likes/add/v1/",
//                             .params = params},
//                            success, failure);
//
// Every member has a default initialiser, so that a designated initialiser may leave any out.
struct APIRequest {
    using MultipartBuilder = std::function<void(net::MultipartFormData& formData)>;

    APIMethod method = APIMethod::GET;
    APIRequestKind kind = APIRequestKind::Plain;
    // Relative to the service's base URL; a path that begins with "https://" or "http://" is
    // used whole.
    std::string urlPath{};
    // Sent as "SNS_TOKEN"; a re-send after a token recovery goes without it.
    std::optional<std::string> headerToken{};
    // Null sends none: a plain POST or PUT then has an empty body, where an empty object sends
    // an empty form that names its encoding ("; charset=utf-8").
    Json params = nullptr;
    // Multipart only: appends the file parts after the parameters' fields.
    MultipartBuilder multipartFormData{};
    // Seconds until the request gives up.
    double timeoutInterval = 15.0;
    // The sign-in the request is made in, whose token it carries; none for a request made for no
    // member (a public route), which carries no member's token. A token error is recovered only
    // while no other member is signed in, and a re-send carries the token of this session's
    // member, never another's.
    std::shared_ptr<const MemberSession> session{};
};

// "GET", "POST", "PUT" or "DELETE".
inline constexpr const char* APIMethodName(APIMethod method) {
    switch (method) {
        case APIMethod::POST:
            return "POST";
        case APIMethod::PUT:
            return "PUT";
        case APIMethod::DELETE:
            return "DELETE";
        case APIMethod::GET:
            break;
    }
    return "GET";
}
