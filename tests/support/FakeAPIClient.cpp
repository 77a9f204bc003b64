/*
 * Answers API requests in tests from a table of routes. send records the request, looks up its
 * route at once and leaves the handler's call to the main-loop dispatcher, so a route has to be
 * added before the request it should answer. Clearing the recorded requests leaves the routes in
 * place.
 */
#include "support/FakeAPIClient.h"

#include "app/service/APIManager.h"
#include "platform/foundation/Dispatch.h"

namespace testsupport {

std::shared_ptr<FakeAPIClient> FakeAPIClient::install() {
    auto client = std::make_shared<FakeAPIClient>();
    APIManager::installClient(client);
    return client;
}

void FakeAPIClient::answer(APIMethod method, const std::string& urlPath, Json JSON,
                           double delaySeconds) {
    routes_.push_back(Route{method, urlPath, std::move(JSON), {}, delaySeconds});
}

void FakeAPIClient::fail(APIMethod method, const std::string& urlPath, foundation::Error error,
                         double delaySeconds) {
    // The empty JSON is what marks a failure: send chooses the handler by whether the optional
    // holds a value.
    routes_.push_back(Route{method, urlPath, std::nullopt, std::move(error), delaySeconds});
}

std::vector<APIRequest> FakeAPIClient::requestsTo(const std::string& urlPath) const {
    std::vector<APIRequest> found;
    for (const auto& request : requests_) {
        if (request.urlPath == urlPath)
            found.push_back(request);
    }
    return found;
}

const FakeAPIClient::Route* FakeAPIClient::routeFor(const APIRequest& request) const {
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if (it->method != request.method)
            continue;
        const std::string& path = it->urlPath;
        const bool matches =
            !path.empty() && path.back() == '*'
                ? request.urlPath.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0
                : request.urlPath == path;
        if (matches)
            return &*it;
    }
    return nullptr;
}

APIClient::Operation FakeAPIClient::send(const APIRequest& request, SuccessHandler suceess,
                                         FailureHandler failer) {
    requests_.push_back(request);
    const Route* route = routeFor(request);
    if (!route) {
        Json userInfo = {{foundation::kLocalizedDescriptionKey,
                          std::string("no canned answer for ") + APIMethodName(request.method) +
                              " " + request.urlPath}};
        foundation::dispatch::main([failer, userInfo] {
            if (failer)
                failer(foundation::Error(kUnansweredDomain, 404, userInfo));
        });
        return nullptr;
    }
    // The route's contents are copied because `route` points into routes_, and an answer added
    // before the delivery may move that vector's elements.
    auto deliver = [JSON = route->JSON, error = route->error, suceess = std::move(suceess),
                    failer = std::move(failer)] {
        if (JSON) {
            if (suceess)
                suceess(*JSON);
        } else if (failer) {
            failer(error);
        }
    };
    if (route->delaySeconds > 0)
        foundation::dispatch::after(route->delaySeconds, std::move(deliver));
    else
        foundation::dispatch::main(std::move(deliver));
    return nullptr;
}

}  // namespace testsupport
