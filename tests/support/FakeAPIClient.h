#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/service/APIClient.h"
#include "app/service/APIRequest.h"
#include "platform/foundation/Error.h"

namespace testsupport {

// The own service's client for tests that need its answers but not the service: it records
// every request and answers it from a table of canned answers, on the manual clock. The
// status envelope and the token recovery are the HTTP client's, not this one's: a canned
// success reaches the success handler as it stands.
class FakeAPIClient : public APIClient {
  public:
    // Makes a fake the client of `APIManager`; the fixture's reset puts the HTTP client back.
    static std::shared_ptr<FakeAPIClient> install();

    // What the requests of `method` to `urlPath` get, `delaySeconds` of the manual clock after
    // they were sent (0: on the next turn of the main loop). A path ending in "*" stands for
    // every path beginning with the rest; the answer added last wins.
    void answer(APIMethod method, const std::string& urlPath, Json JSON, double delaySeconds = 0);
    void fail(APIMethod method, const std::string& urlPath, foundation::Error error,
              double delaySeconds = 0);

    // A request no answer matches fails with this domain and code 404.
    static constexpr const char* kUnansweredDomain = "FakeAPIClient";

    const std::vector<APIRequest>& requests() const { return requests_; }
    // The requests to exactly that path, in order.
    std::vector<APIRequest> requestsTo(const std::string& urlPath) const;
    void clearRequests() { requests_.clear(); }

    Operation send(const APIRequest& request, SuccessHandler suceess,
                   FailureHandler failer) override;

  private:
    struct Route {
        APIMethod method;
        std::string urlPath;
        std::optional<Json> JSON;
        foundation::Error error;
        double delaySeconds = 0;
    };
    const Route* routeFor(const APIRequest& request) const;

    std::vector<Route> routes_;
    std::vector<APIRequest> requests_;
};

}  // namespace testsupport
