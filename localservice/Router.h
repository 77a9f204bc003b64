#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace localservice {

class ServiceRequest;

// What a handler answers: a JSON document (the service's envelope) or raw bytes (photos,
// stored files, pages).
struct ServiceAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;

    static ServiceAnswer json(const Json& value, int status = 200);
    static ServiceAnswer raw(std::string body, std::string contentType, int status = 200);
};

// The routes of the service: a method and a path pattern whose segments are literal or
// ":name" captures, matched against the request's decoded segments.
class Router {
  public:
    using Handler = std::function<ServiceAnswer(ServiceRequest&)>;
    // A handler whose JSON answer gets "status" 1 unless it sets one.
    using JSONHandler = std::function<Json(ServiceRequest&)>;

    void add(const std::string& method, const std::string& pattern, Handler handler);
    void json(const std::string& method, const std::string& pattern, JSONHandler handler);

    // The handler for the request, its captures filled in; nullptr when none matches.
    // `pathMatched` tells whether another method would have matched the path.
    const Handler* match(ServiceRequest& request, bool* pathMatched = nullptr) const;

    // "METHOD /pattern" of every route, in the order they were added.
    std::vector<std::string> describe() const;

  private:
    struct Route {
        std::string method;
        std::string pattern;
        std::vector<std::string> segments;
        Handler handler;
    };
    std::vector<Route> routes_;
};

}  // namespace localservice
