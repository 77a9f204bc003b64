#include "Router.h"

#include "ServiceRequest.h"

namespace localservice {

ServiceAnswer ServiceAnswer::json(const Json& value, int status) {
    return {status, "application/json",
            value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

ServiceAnswer ServiceAnswer::raw(std::string body, std::string contentType, int status) {
    return {status, std::move(contentType), std::move(body)};
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler) {
    routes_.push_back({method, pattern, ServiceRequest::splitPath(pattern), std::move(handler)});
}

void Router::json(const std::string& method, const std::string& pattern, JSONHandler handler) {
    add(method, pattern, [handler = std::move(handler)](ServiceRequest& request) {
        Json answer = handler(request);
        if (!answer.is_object())
            answer = Json::object();
        if (!answer.contains("status"))
            answer["status"] = 1;
        return ServiceAnswer::json(answer);
    });
}

const Router::Handler* Router::match(ServiceRequest& request, bool* pathMatched) const {
    if (pathMatched)
        *pathMatched = false;
    for (const auto& route : routes_) {
        if (route.segments.size() != request.segments.size())
            continue;
        std::map<std::string, std::string> captures;
        bool matches = true;
        for (std::size_t i = 0; i < route.segments.size() && matches; ++i) {
            const auto& piece = route.segments[i];
            if (!piece.empty() && piece.front() == ':')
                captures[piece.substr(1)] = request.segments[i];
            else
                matches = piece == request.segments[i];
        }
        if (!matches)
            continue;
        if (route.method != request.method) {
            if (pathMatched)
                *pathMatched = true;
            continue;
        }
        request.captures = std::move(captures);
        return &route.handler;
    }
    return nullptr;
}

std::vector<std::string> Router::describe() const {
    std::vector<std::string> lines;
    for (const auto& route : routes_)
        lines.push_back(route.method + " " + route.pattern);
    return lines;
}

}  // namespace localservice
