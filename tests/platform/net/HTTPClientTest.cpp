#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/net/DataURL.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/HTTPClient.h"

using testsupport::CannedResponse;

namespace nettest {
namespace {

TEST(FormURLEncodingTest, EscapesEverythingButUnreservedCharacters) {
    struct Case {
        std::string text;
        bool isKey;
        std::string escaped;
    };
    const Case cases[] = {
        {"abcXYZ019-._~", false, "abcXYZ019-._~"},
        {"a b", false, "a%20b"},
        {"a+b&c=d", false, "a%2Bb%26c%3Dd"},
        {"!*'();:@&=+$,/?%#[]", false, "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"user[name]", true, "user[name]"},
        {"\xe6\x97\xa5\xe6\x9c\xac", false, "%E6%97%A5%E6%9C%AC"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::FormURLEncoding::percentEscape(c.text, c.isKey), c.escaped) << c.text;
        EXPECT_EQ(net::FormURLEncoding::percentUnescape(c.escaped), c.text);
    }
}

TEST(FormURLEncodingTest, ParametersBecomeSortedPairs) {
    Json parameters = {{"uuid", "A-1"},   {"count", 3},      {"flag", true},        {"ratio", 1.5},
                       {"text", "x y&z"}, {"none", nullptr}, {"big", 12345678901.0}};
    EXPECT_EQ(net::FormURLEncoding::queryStringFromParameters(parameters),
              "big=12345678901&count=3&flag=1&none=&ratio=1.5&text=x%20y%26z&uuid=A-1");
    Json nested = {{"user", {{"name", "a"}, {"ids", {1, 2}}}}};
    EXPECT_EQ(net::FormURLEncoding::queryStringFromParameters(nested),
              "user[ids][]=1&user[ids][]=2&user[name]=a");
    EXPECT_EQ(net::FormURLEncoding::queryStringFromParameters(Json()), "");
}

TEST(DataURLTest, DecodesBase64AndPercentEncodedContent) {
    struct Case {
        std::string url;
        bool valid;
        std::string data;
        std::string mimeType;
    };
    const Case cases[] = {
        {"data:,Hello%2C%20World!", true, "Hello, World!", "text/plain"},
        {"data:text/plain;base64,SGVsbG8=", true, "Hello", "text/plain"},
        {"data:image/png;base64,AAEC", true, std::string("\x00\x01\x02", 3), "image/png"},
        {"DATA:application/json;charset=utf-8,%7B%7D", true, "{}", "application/json"},
        {"data:;base64,SGV sbG8=", true, "Hello", "text/plain"},
        {"data:text/plain;base64,!!!", false, "", ""},
        {"data:no-comma", false, "", ""},
        {"http://example.com/a", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto decoded = net::DataURL::decode(c.url);
        ASSERT_EQ(decoded.has_value(), c.valid);
        if (!decoded)
            continue;
        EXPECT_EQ(decoded->data, c.data);
        EXPECT_EQ(decoded->mimeType, c.mimeType);
    }
}

class HTTPClientTest : public NetFixture {
  protected:
    // Sends `request` and waits for the stand-in to have answered it.
    testsupport::RecordedRequest roundTrip(const net::URLRequest& request) {
        service.route("*", "/*", CannedResponse::json({{"status", 1}}));
        std::size_t before = service.requestCount();
        auto outcome = runJSON(request);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(service.requestCount(), before + 1);
        return *service.lastRequest();
    }
};

TEST_F(HTTPClientTest, PathsResolveAgainstTheBaseURL) {
    struct Case {
        std::string base;
        std::string path;
        std::string url;
    };
    const Case cases[] = {
        {"https://api.example.com", "/accounts/get/v3", "https://api.example.com/accounts/get/v3"},
        {"https://api.example.com/v1", "users", "https://api.example.com/v1/users"},
        {"https://api.example.com/v1/", "users", "https://api.example.com/v1/users"},
        {"https://api.example.com/v1", "/users", "https://api.example.com/users"},
        {"https://api.example.com", "https://stamp.example.org/stamps/v1",
         "https://stamp.example.org/stamps/v1"},
        {"http://127.0.0.1:8080/service", "a/b?x=1", "http://127.0.0.1:8080/service/a/b?x=1"},
    };
    for (const auto& c : cases) {
        net::HTTPClient client(c.base);
        EXPECT_EQ(client.requestWithMethod("GET", c.path).URL(), c.url)
            << c.base << " + " << c.path;
    }
}

TEST_F(HTTPClientTest, ParametersGoIntoTheQueryOrTheFormBody) {
    net::HTTPClient client("https://api.example.com/");
    Json parameters = {{"a", 1}, {"b", "x y"}};
    struct Case {
        std::string method;
        bool inQuery;
    };
    for (const auto& c : {Case{"GET", true}, Case{"HEAD", true}, Case{"DELETE", true},
                          Case{"POST", false}, Case{"PUT", false}}) {
        SCOPED_TRACE(c.method);
        auto request = client.requestWithMethod(c.method, "/p?z=0", parameters);
        EXPECT_EQ(request.HTTPMethod(), c.method);
        if (c.inQuery) {
            EXPECT_EQ(request.URL(), "https://api.example.com/p?z=0&a=1&b=x%20y");
            EXPECT_TRUE(request.HTTPBody().empty());
            EXPECT_FALSE(request.valueForHTTPHeaderField("Content-Type"));
        } else {
            EXPECT_EQ(request.URL(), "https://api.example.com/p?z=0");
            EXPECT_EQ(request.HTTPBody(), "a=1&b=x%20y");
            EXPECT_EQ(request.valueForHTTPHeaderField("Content-Type"),
                      "application/x-www-form-urlencoded; charset=utf-8");
        }
    }
}

TEST_F(HTTPClientTest, QueryParametersRoundTrip) {
    auto client = net::HTTPClient::clientWithBaseURL(
        service.baseURL(testsupport::StandInService::Endpoint::Service));
    Json parameters = {{"uuid", "0F3A-77"}, {"lastId", 120}, {"q", "#\xe7\x8c\xab & dogs"}};
    for (const char* method : {"GET", "DELETE", "HEAD"}) {
        SCOPED_TRACE(method);
        auto r = roundTrip(client->requestWithMethod(method, "timelines/get", parameters));
        EXPECT_EQ(r.method, method);
        EXPECT_EQ(r.path, "/service/timelines/get");
        EXPECT_EQ(r.queryValue("uuid"), "0F3A-77");
        EXPECT_EQ(r.queryValue("lastId"), "120");
        EXPECT_EQ(r.queryValue("q"), "#\xe7\x8c\xab & dogs");
        EXPECT_TRUE(r.body.empty());
    }
}

TEST_F(HTTPClientTest, FormParametersRoundTrip) {
    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    Json parameters = {{"token", "a+b/c="}, {"text", "\xe3\x81\x93\xe3\x82\x93\nline"}, {"n", 0}};
    for (const char* method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        auto r = roundTrip(client->requestWithMethod(method, "/comments/post/v1", parameters));
        EXPECT_EQ(r.method, method);
        EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(r.formValue("token"), "a+b/c=");
        EXPECT_EQ(r.formValue("text"), "\xe3\x81\x93\xe3\x82\x93\nline");
        EXPECT_EQ(r.formValue("n"), "0");
        EXPECT_TRUE(r.query.empty());
    }
}

TEST_F(HTTPClientTest, MultipartFieldsAndFilePartsRoundTrip) {
    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    client->setDefaultHeader("Accept", "application/json");
    std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\r\n--not-a-boundary\r\n\xff\xd9", 28);
    auto request = client->multipartFormRequestWithMethod(
        "POST", "/posts/add/v2", {{"text", "hello \"world\""}, {"lat", 35.5}},
        [&](net::MultipartFormData& form) {
            form.appendPartWithFileData(jpeg, "photo", "sorvenka.jpg", "image/jpeg");
            form.appendPartWithFileData("icon", "iconFile", "icon.jpg", "image/jpeg");
        });
    auto r = roundTrip(request);
    EXPECT_EQ(r.header("Accept"), "application/json");
    EXPECT_EQ(r.formValue("text"), "hello \"world\"");
    EXPECT_EQ(r.formValue("lat"), "35.5");
    ASSERT_EQ(r.parts.size(), 2u);
    const auto* photo = r.part("photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->fileName, "sorvenka.jpg");
    EXPECT_EQ(photo->contentType, "image/jpeg");
    EXPECT_EQ(photo->content, jpeg);
    const auto* icon = r.part("iconFile");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->fileName, "icon.jpg");
    EXPECT_EQ(icon->content, "icon");
}

TEST_F(HTTPClientTest, AcceptLanguageWeighsTheFirstSixLanguages) {
    using V = std::vector<std::string>;
    struct Case {
        V languages;
        std::string header;
    };
    const Case cases[] = {
        {{"ja"}, "ja;q=1"},
        {{"ja", "en-GB", "fr"}, "ja;q=1, en-GB;q=0.9, fr;q=0.8"},
        {{"a", "b", "c", "d", "e", "f", "g", "h"},
         "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::HTTPClient::acceptLanguageHeader(c.languages), c.header);
}

TEST_F(HTTPClientTest, EveryRequestCarriesTheDefaultHeaders) {
    foundation::Config::shared().set("languages", Json::array({"ja-JP", "en"}));
    foundation::Config::shared().set("device.model", "iPhone");
    foundation::Config::shared().set("device.systemVersion", "8.1");
    foundation::Config::shared().set("device.screenScale", 2);
    auto& bundle = foundation::Bundle::main();
    std::string agent =
        bundle.executableName() + "/" + bundle.bundleVersion() + " (iPhone; iOS 8.1; Scale/2.00)";
    EXPECT_EQ(net::HTTPClient::userAgentHeader(), agent);

    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    auto plain = client->requestWithMethod("GET", "/a");
    plain.setValue("abc", "API-KEY");
    auto multipart = client->multipartFormRequestWithMethod("POST", "/b", {{"a", 1}}, nullptr);
    for (const auto& request : {plain, multipart}) {
        auto r = roundTrip(request);
        EXPECT_EQ(r.header("Accept-Language"), "ja-JP;q=1, en;q=0.9");
        EXPECT_EQ(r.header("User-Agent"), agent);
    }
    EXPECT_EQ(service.requests().front().header("API-KEY"), "abc");
    EXPECT_FALSE(service.requests().back().header("API-KEY"));
}

TEST_F(HTTPClientTest, LineBreaksCannotSmuggleInAHeader) {
    auto request = get("/a");
    request.setValue("abc\r\nX-Injected: 1", "UUID");
    auto r = roundTrip(request);
    EXPECT_FALSE(r.header("X-Injected"));
    EXPECT_EQ(r.header("UUID"), "abc  X-Injected: 1");
}

TEST_F(HTTPClientTest, DefaultHeadersCanBeChangedAndRemoved) {
    net::HTTPClient client("https://api.example.com");
    client.setDefaultHeader("API-KEY", "k");
    EXPECT_EQ(client.requestWithMethod("GET", "/").valueForHTTPHeaderField("api-key"), "k");
    client.setDefaultHeader("User-Agent", std::nullopt);
    client.setDefaultHeader("API-KEY", std::nullopt);
    auto request = client.requestWithMethod("GET", "/");
    EXPECT_FALSE(request.valueForHTTPHeaderField("User-Agent"));
    EXPECT_FALSE(request.valueForHTTPHeaderField("API-KEY"));
    EXPECT_TRUE(request.valueForHTTPHeaderField("Accept-Language"));
}

TEST_F(HTTPClientTest, ARegisteredJSONClientMakesJSONOperations) {
    service.route("GET", "/settings.json", CannedResponse::text(R"({"shop":{}})", "text/plain"));
    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    client->registerJSONRequestOperation();
    std::optional<foundation::Error> error;
    bool done = false;
    auto op = client->HTTPRequestOperationWithRequest(
        client->requestWithMethod("GET", "/settings.json"),
        [&](net::HTTPRequestOperation&) { done = true; },
        [&](net::HTTPRequestOperation&, const foundation::Error& e) {
            error = e;
            done = true;
        });
    ASSERT_TRUE(std::dynamic_pointer_cast<net::JSONRequestOperation>(op));
    client->enqueueHTTPRequestOperation(op);
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(error);  // text/plain is not a JSON content type
    EXPECT_EQ(error->code, foundation::kURLErrorCannotDecodeContentData);
}

TEST_F(HTTPClientTest, APlainOperationAcceptsAnyContentTypeWith2xx) {
    service.route("GET", "/page", CannedResponse::text("<html></html>", "text/html"));
    service.route("GET", "/gone", CannedResponse::text("gone", "text/plain", 410));
    auto client = net::HTTPClient::clientWithBaseURL(service.baseURL());
    std::vector<std::string> results;
    for (const char* path : {"/page", "/gone"}) {
        auto op = client->HTTPRequestOperationWithRequest(
            client->requestWithMethod("GET", path),
            [&](net::HTTPRequestOperation& op) { results.push_back("ok " + op.responseString()); },
            [&](net::HTTPRequestOperation& op, const foundation::Error& e) {
                results.push_back("fail " + std::to_string(op.response()->statusCode()) + " " +
                                  std::to_string(e.code));
            });
        client->enqueueHTTPRequestOperation(op);
        ASSERT_TRUE(runUntil([&] { return results.size() == (path[1] == 'p' ? 1u : 2u); }));
    }
    EXPECT_EQ(results, (std::vector<std::string>{"ok <html></html>", "fail 410 -1011"}));
}

TEST_F(HTTPClientTest, ResponsesExposeTheirHead) {
    auto response = CannedResponse::text("{}", "Application/JSON; Charset=\"UTF-8\"");
    response.headers["X-Extra"] = "1";
    service.route("GET", "/head", response);
    std::optional<net::HTTPURLResponse> head;
    auto op = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        get("/head"),
        [&](const net::URLRequest&, const net::HTTPURLResponse& r, const Json&) { head = r; },
        nullptr);
    op->start();
    ASSERT_TRUE(runUntil([&] { return head.has_value(); }));
    EXPECT_EQ(head->statusCode(), 200);
    EXPECT_EQ(head->MIMEType(), "application/json");
    EXPECT_EQ(head->textEncodingName(), "utf-8");
    EXPECT_EQ(head->expectedContentLength(), 2);
    EXPECT_EQ(head->valueForHTTPHeaderField("x-extra"), "1");
    EXPECT_EQ(head->URL(), service.url("/head"));
}

}  // namespace
}  // namespace nettest
