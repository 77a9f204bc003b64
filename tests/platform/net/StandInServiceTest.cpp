#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Config.h"

using testsupport::CannedResponse;
using Endpoint = testsupport::StandInService::Endpoint;

namespace nettest {
namespace {

class StandInServiceTest : public NetFixture {};

TEST_F(StandInServiceTest, EachEndpointIsServedAtItsConfiguredBaseURL) {
    service.useForAllEndpoints();
    for (const auto& info : testsupport::StandInService::endpoints()) {
        EXPECT_EQ(foundation::Config::shared().string(info.settingKey, ""),
                  service.baseURL(info.endpoint));
    }
    service.route(Endpoint::Service, "GET", "/accounts/get/v3/T/7",
                  CannedResponse::json({{"status", 1}}));
    service.route(Endpoint::Storage, "GET", "/lirvane-settings/JSON/ios/application_v2.json",
                  CannedResponse::json({{"shop", Json::object()}}));

    auto serviceClient = net::HTTPClient::clientWithBaseURL(
        foundation::Config::shared().string("service.baseURL", ""));
    auto answer = runJSON(serviceClient->requestWithMethod("GET", "accounts/get/v3/T/7"));
    EXPECT_TRUE(answer.succeeded);
    auto storage = net::HTTPClient::clientWithBaseURL(
        foundation::Config::shared().string("storage.baseURL", ""));
    answer =
        runJSON(storage->requestWithMethod("GET", "lirvane-settings/JSON/ios/application_v2.json"));
    EXPECT_TRUE(answer.succeeded);
    EXPECT_TRUE(answer.json.contains("shop"));
    auto unknown = runJSON(serviceClient->requestWithMethod("GET", "nothing/here"));
    EXPECT_EQ(unknown.status, 404);
}

TEST_F(StandInServiceTest, ConnectionsAreReused) {
    service.route("GET", "/a", CannedResponse::json({{"status", 1}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(runJSON(get("/a")).succeeded);
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].remotePort, 0);
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
}

TEST_F(StandInServiceTest, AnUntrustedCertificateIsRefused) {
    testsupport::StandInService secure(0, true);
    secure.route("GET", "/a", CannedResponse::json({{"status", 1}}));
    auto outcome = runJSON(net::URLRequest(secure.url("/a"), 5.0));
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, foundation::kURLErrorDomain);
    EXPECT_EQ(outcome.error->code, -1202);
    EXPECT_EQ(secure.requestCount(), 0u);
}

TEST_F(StandInServiceTest, HandlersSeeTheRequestAndScriptTheAnswer) {
    service.route("POST", "/echo", [](const testsupport::RecordedRequest& r) {
        auto response = CannedResponse::json({{"got", r.formValue("x").value_or("")}}, 201);
        response.headers["X-Method"] = r.method;
        return response;
    });
    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    auto outcome = runJSON(client->requestWithMethod("POST", "/echo", {{"x", "y"}}));
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.status, 201);
    EXPECT_EQ(outcome.json, Json({{"got", "y"}}));
}

}  // namespace
}  // namespace nettest
