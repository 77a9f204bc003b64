#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "RequestBody.h"
#include "Router.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace localservice {

class FilterCatalogue;
class GatedServer;
class ServiceWorld;

// lirvane-localservice: a local world that speaks every endpoint the application calls,
// with their wire formats, over one SQLite file and a photo folder. It stands in for the
// product's service, token server, log hosts and cloud storage on one loopback port, and
// for the phone verification host on a second, for trying the application and for the
// tests; it is not the product's service.
class LocalService {
  public:
    struct Options {
        std::filesystem::path dataDirectory;
        // Loopback only unless told otherwise.
        std::string host = "127.0.0.1";
        int port = 0;  // 0: the kernel chooses
        double tokenLifetimeSeconds = 30 * 24 * 3600;
        std::function<double()> clock;
        // Where the application's resources are (its built-in filter list).
        std::filesystem::path resourceDirectory;
        // A folder where the filter catalogue's drawings are kept for the next processes of the
        // same program: read when written after the program was built, else drawn and
        // written. Empty: drawn in every process that asks for them.
        std::filesystem::path keptDrawings;
        BodyLimits limits;
        // The key the application signs its keyed requests with ("API-KEY"); empty: any
        // key that is not empty is taken.
        std::string apiKey;
        // Workers always ready, and the most that may serve requests at once (a connection
        // holds one only while a whole request of it is served: it waits for its request
        // without one).
        int threads = 16;
        int maximumConnectionWorkers = 512;
        // How long a connection may stay silent in the middle of a request.
        int readTimeoutSeconds = 5;
        // How long an idle kept-alive connection stays open (stopping closes it at once).
        int keepAliveSeconds = 5;
        // How long a request's head may take to come whole from its first byte, however its
        // bytes are spread out (a slow client's connection ends then).
        int headSeconds = 10;
        // The clock the connections' silences and deadlines are measured on (none: the steady
        // clock).
        std::function<std::chrono::steady_clock::time_point()> connectionClock;
        // What the requests that wait may hold together: the bytes of requests not yet whole
        // at the gate, and uploads waiting for the decode budget (WaitingTotal). Past it a
        // request is answered busy (503) at once.
        std::size_t maximumWaitingBytes = 256 * 1024 * 1024;
        // The most connections open at once on the service's port: past it a new one is
        // answered busy at once, unless it can make room by shedding one that waits for its
        // request (ConnectionGate). 0: as many as the process's descriptor limit leaves room for
        // beside the files, the database and the verification host's connections (a few
        // hundred below the limit), so that clients who keep their connections open, however
        // many, never take the descriptors the service needs to answer.
        std::size_t maximumConnections = 0;
        // The phone verification host is another host than the service: it listens on a
        // port of its own (0: the kernel chooses).
        int verificationPort = 0;
        // A first start in an empty data folder seeds a small world to try (SeedWorld).
        bool seedEmptyFolder = false;
        // The desktop's applications folder, where the store page of the app-install offer
        // installs the promoted application; empty: the store installs nothing.
        std::filesystem::path applicationsDirectory;
        // The application the stand-in Twitter knows: its sign-ins are signed with its consumer
        // secret (and, once a request token is given, that token's secret).
        std::string twitterConsumerKey = "lirvane-local";
        std::string twitterConsumerSecret = "lirvane-local-secret";
    };

    // Opens the world; `start` listens.
    explicit LocalService(Options options);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // Binds and serves on a thread of its own. Throws when it cannot listen.
    void start();
    void stop();
    int port() const { return port_; }
    std::string baseURL() const;
    int verificationPort() const { return verificationPort_; }
    std::string verificationBaseURL() const;

    ServiceWorld& world() { return *world_; }

    // One request without the HTTP layer: what the server answers for it. `headers` are
    // the request's header fields (any case). Never throws.
    ServiceAnswer handle(const std::string& method, const std::string& target,
                         const std::map<std::string, std::string>& headers, std::string_view body);

    // The service's endpoints, then the verification host's.
    std::vector<std::string> routes() const;

    // The connections the service's port holds at most under a limit of `descriptors` open
    // descriptors, when the options name no number: a few hundred below it, for the files,
    // the database and the verification host's connections.
    static std::size_t connectionsAllowedBy(std::size_t descriptors);
    // The connections the verification host's port holds at most under that limit: a quarter
    // of the room the connections of both ports share.
    static std::size_t verificationConnectionsAllowedBy(std::size_t descriptors);

    // httplib parses multipart bodies itself and keeps no raw body. A pre-routing handler
    // that calls keepRawBody leaves the body raw (its content type under another name),
    // so that the service's own bounded decoder reads it; contentTypeOf gives the type
    // the client sent.
    static void keepRawBody(const httplib::Request& request);
    static std::string contentTypeOf(const httplib::Request& request);

  private:
    ServiceAnswer handle(const Router& router, const std::string& method, const std::string& target,
                         const std::map<std::string, std::string>& headers, std::string_view body);
    // A server answering `router`'s routes, bound to `port` (0: any), with at most
    // `connections` open at once; its port.
    int listen(const Router& router, int port, int threads, std::size_t connections,
               std::unique_ptr<GatedServer>& server, std::thread& thread);

    Options options_;
    std::unique_ptr<ServiceWorld> world_;
    std::unique_ptr<FilterCatalogue> filters_;
    Router router_;
    std::unique_ptr<GatedServer> server_;
    std::thread thread_;
    int port_ = 0;
    Router verificationRouter_;
    std::unique_ptr<GatedServer> verificationServer_;
    std::thread verificationThread_;
    int verificationPort_ = 0;
};

}  // namespace localservice
