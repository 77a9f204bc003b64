#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Json.h"

namespace testsupport {

// Header names compare without regard to case.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One multipart part as the stand-in service received it.
struct RecordedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// One request as the stand-in service received it.
struct RecordedRequest {
    std::string method;
    int remotePort = 0;  // the client's end of the connection
    std::string path;    // without the query
    std::string query;   // raw, without "?"
    std::vector<std::pair<std::string, std::string>> queryItems;  // unescaped, in order
    std::map<std::string, std::string, HeaderNameLess> headers;
    std::string body;
    std::vector<std::pair<std::string, std::string>>
        formFields;                   // urlencoded body or multipart fields
    std::vector<RecordedPart> parts;  // multipart parts with a file name

    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> queryValue(const std::string& name) const;
    std::optional<std::string> formValue(const std::string& name) const;
    const RecordedPart* part(const std::string& name) const;
};

// What a route answers.
struct CannedResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::map<std::string, std::string, HeaderNameLess> headers;
    // Real seconds to wait before answering (cut short when the service stops).
    double delaySeconds = 0;
    // Generated bodies: `bodySize` bytes of filler ("x"), sent in chunks of `chunkSize`.
    std::size_t bodySize = 0;
    std::size_t chunkSize = 16 * 1024;
    // Send the body without a Content-Length (chunked).
    bool unknownLength = false;
    // Announce the full length but stop after this many bytes and close the connection.
    std::optional<std::size_t> truncateAfter;
    // Send this many body bytes, then hold the connection open until the service stops.
    std::optional<std::size_t> stallAfter;
    // Real seconds to wait before each chunk after the first (a body that drips).
    double dripSeconds = 0;

    static CannedResponse json(const Json& value, int status = 200);
    static CannedResponse text(std::string body, std::string contentType = "text/plain",
                               int status = 200);
};

// The stand-in for every outside HTTP service the application talks to: a real HTTP
// server on a loopback port chosen by the kernel, scripted per test, which records
// every request it receives. Each outside endpoint is served below a prefix of its own;
// useForAllEndpoints() points the settings of the application at them, so that the
// application's code runs unchanged against it.
class StandInService {
  public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    enum class Endpoint {
        Service,
        TokenServer,
        Stamp,
        Storage,
        Facebook,
        Twitter,
        Mixi,
        Verification
    };
    struct EndpointInfo {
        Endpoint endpoint;
        const char* settingKey;  // foundation::Config key of its base URL
        const char* prefix;      // path prefix on the stand-in service
    };
    static const std::vector<EndpointInfo>& endpoints();

    // Starts listening on 127.0.0.1 (port 0: the kernel chooses). With `tls`, it speaks
    // HTTPS with a self-signed certificate made on the spot, which clients must refuse.
    explicit StandInService(int port = 0, bool tls = false);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" ("https://" with TLS)
    std::string baseURL() const;
    std::string baseURL(Endpoint endpoint) const;
    // baseURL() + path
    std::string url(const std::string& path) const;
    // Sets every endpoint's base-URL setting to this service.
    void useForAllEndpoints() const;

    // Scripts the answer to `method` on `path` (the full path on this server, without the
    // query). A path ending in "*" matches every path that begins with the rest. Later
    // routes win over earlier ones. Method "*" matches any method.
    void route(const std::string& method, const std::string& path, CannedResponse response);
    void route(const std::string& method, const std::string& path, Handler handler);
    void route(Endpoint endpoint, const std::string& method, const std::string& path,
               CannedResponse response);
    // The answer for requests that match no route (404 by default).
    void setFallback(Handler handler);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    std::optional<RecordedRequest> lastRequest() const;
    void clearRequests();

    // A URL on a second loopback port whose server accepts connections and closes them
    // without answering.
    std::string silentURL() const;

    // Stops the server, waking answers that are waiting. The destructor calls it.
    void stop();

  private:
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
    };
    struct State;
    std::shared_ptr<State> state_;
    int port_ = 0;
    bool tls_ = false;
    std::thread thread_;
    void startSilentServer() const;
    mutable std::once_flag silentStarted_;
    mutable int silentPort_ = 0;
    mutable int silentSocket_ = -1;
    mutable std::thread silentThread_;
};

// The environment that points every outside address of the application (its services,
// the product's site, the outside networks) at a loopback port where nothing listens, so
// that a program started by a test reaches nothing outside the machine.
std::vector<std::pair<std::string, std::string>> offlineEnvironment();

}  // namespace testsupport
