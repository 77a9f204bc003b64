/*
 * Keeps routes in registration order and picks the first whose method and path segments fit a
 * request. The pattern is split into segments once, when the route is added, and matching then
 * only compares segments pairwise. JSON handlers are stored like the raw ones, inside a wrapper
 * that turns their result into an answer. Access and reach are only carried and printed here:
 * matching checks neither, so the caller must do so before it runs the handler.
 */
#include "Router.h"

#include "ServiceRequest.h"

namespace localservice {

ServiceAnswer ServiceAnswer::json(const Json& value, int status) {
    // Compact output; text that is not valid UTF-8 gets replacement characters, where the default
    // error handler would throw.
    return {status, "application/json",
            value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), ""};
}

ServiceAnswer ServiceAnswer::raw(std::string body, std::string contentType, int status) {
    return {status, std::move(contentType), std::move(body), ""};
}

ServiceAnswer ServiceAnswer::redirect(std::string location) {
    std::string body = "See " + location + "\n";
    return {303, "text/plain; charset=utf-8", std::move(body), std::move(location)};
}

const char* accessName(Access access) {
    switch (access) {
        case Access::None:
            return "none";
        case Access::APIKey:
            return "api-key";
        case Access::Device:
            return "device";
        case Access::Member:
            return "member";
        case Access::StandIn:
            return "stand-in";
    }
    return "none";
}

const char* reachName(Reach reach) {
    switch (reach) {
        case Reach::Owner:
            return "owner";
        case Reach::Anyone:
            return "anyone";
        case Reach::OwnProof:
            return "own-proof";
    }
    return "owner";
}

void Router::add(const std::string& method, const std::string& pattern, Access access,
                 Handler handler, Reach reach) {
    routes_.push_back(
        {method, pattern, access, reach, ServiceRequest::splitPath(pattern), std::move(handler)});
}

void Router::json(const std::string& method, const std::string& pattern, Access access,
                  JSONHandler handler, Reach reach) {
    add(
        method, pattern, access,
        [handler = std::move(handler)](ServiceRequest& request) {
            Json answer = handler(request);
            // An answer that is not an object is discarded, since a status can only be set on an
            // object: an array or null goes out as {"status":1}.
            if (!answer.is_object())
                answer = Json::object();
            if (!answer.contains("status"))
                answer["status"] = 1;
            return ServiceAnswer::json(answer);
        },
        reach);
}

const Router::Route* Router::match(ServiceRequest& request, bool* pathMatched) const {
    if (pathMatched)
        *pathMatched = false;
    // The first fit wins: with "/a/:id" added before "/a/new", a GET of "/a/new" is answered by
    // the former, with id = "new".
    for (const auto& route : routes_) {
        if (route.segments.size() != request.segments.size())
            continue;
        bool matches = true;
        for (std::size_t i = 0; i < route.segments.size() && matches; ++i) {
            const auto& piece = route.segments[i];
            matches = (!piece.empty() && piece.front() == ':') || piece == request.segments[i];
        }
        if (!matches)
            continue;
        if (route.method != request.method) {
            // Set by any route passed over for its method, and not cleared if a later one answers,
            // so it only means something beside a nullptr result.
            if (pathMatched)
                *pathMatched = true;
            continue;
        }
        // The captures are taken only from the route that answers.
        std::map<std::string, std::string> captures;
        for (std::size_t i = 0; i < route.segments.size(); ++i) {
            const auto& piece = route.segments[i];
            if (!piece.empty() && piece.front() == ':')
                captures[piece.substr(1)] = request.segments[i];
        }
        request.captures = std::move(captures);
        return &route;
    }
    return nullptr;
}

std::vector<std::string> Router::describe() const {
    std::vector<std::string> lines;
    for (const auto& route : routes_) {
        lines.push_back(route.method + " " + route.pattern + " " + accessName(route.access));
        if (route.reach != Reach::Owner)
            lines.back() += std::string(" ") + reachName(route.reach);
    }
    return lines;
}

}  // namespace localservice
