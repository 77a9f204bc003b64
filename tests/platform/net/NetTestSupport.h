#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONRequestOperation.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace nettest {

// What a JSON request came back with.
struct Outcome {
    bool finished = false;
    bool succeeded = false;
    long status = 0;  // 0: no answer
    Json json;
    std::optional<foundation::Error> error;
};

// Tests of the network layer: a fresh stand-in service per test.
class NetFixture : public testsupport::Fixture {
  protected:
    testsupport::StandInService service;

    // The time-out, unless a test gives one it is about, only ends a hang.
    net::URLRequest get(const std::string& path, double timeout = testsupport::guardSeconds()) {
        net::URLRequest request(service.url(path), timeout);
        return request;
    }

    // Starts a JSON request operation whose handlers fill `outcome`.
    std::shared_ptr<net::JSONRequestOperation> startJSON(net::URLRequest request,
                                                         std::shared_ptr<Outcome> outcome) {
        auto op = net::JSONRequestOperation::JSONRequestOperationWithRequest(
            std::move(request),
            [outcome](const net::URLRequest&, const net::HTTPURLResponse& response,
                      const Json& json) {
                outcome->finished = true;
                outcome->succeeded = true;
                outcome->status = response.statusCode();
                outcome->json = json;
            },
            [outcome](const net::URLRequest&, const net::HTTPURLResponse* response,
                      const foundation::Error& error, const Json& json) {
                outcome->finished = true;
                outcome->status = response ? response->statusCode() : 0;
                outcome->error = error;
                outcome->json = json;
            });
        op->start();
        return op;
    }

    Outcome runJSON(net::URLRequest request) {
        auto outcome = std::make_shared<Outcome>();
        auto op = startJSON(std::move(request), outcome);
        EXPECT_TRUE(runUntil([&] { return outcome->finished; }));
        return *outcome;
    }
};

}  // namespace nettest
