#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace net {
class JSONRequestOperation;
}  // namespace net

struct APIRequest;

// What sends the requests of the own service. The application reaches it through
// `APIManager::apiRequest`, which hands each request to the client installed at start-up
// (`APIManager::installClient`): the one that speaks HTTP to the service, or a fake in tests.
// Main thread only.
class APIClient {
  public:
    using SuccessHandler = std::function<void(const Json& JSON)>;
    using FailureHandler = std::function<void(const foundation::Error& error)>;
    using Operation = std::shared_ptr<net::JSONRequestOperation>;

    virtual ~APIClient() = default;

    // Sends `request`. Exactly one of the two handlers runs, later, on the main queue: `suceess`
    // with the answer (a JSON dictionary whose "status" reads "1"), or `failer` with the error.
    // The operation in flight when the request went out on the network; nothing otherwise.
    virtual Operation send(const APIRequest& request, SuccessHandler suceess,
                           FailureHandler failer) = 0;
};
