#include "LocalService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <list>
#include <mutex>

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include "AccountEndpoints.h"
#include "CallerCheck.h"
#include "FilterCatalogue.h"
#include "FriendEndpoints.h"
#include "GatedServer.h"
#include "MailPageEndpoints.h"
#include "NetworkSignInPages.h"
#include "NewsEndpoints.h"
#include "NoticeEndpoints.h"
#include "OfferEndpoints.h"
#include "OutsideNetworks.h"
#include "PostEndpoints.h"
#include "ProgrammeEndpoints.h"
#include "SeedWorld.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "SettingsEndpoints.h"
#include "ShopEndpoints.h"
#include "ShopMailLinkEndpoints.h"
#include "SiteEndpoints.h"
#include "SocialEndpoints.h"
#include "StandInSecret.h"
#include "StorageEndpoints.h"
#include "VerificationEndpoints.h"
#include "WallpaperEndpoints.h"
#include "WorldJoin.h"
#include "WorldPage.h"
#include "platform/foundation/PrintableAddress.h"

namespace localservice {
namespace {

constexpr const char* kKeptContentType = "X-Localservice-Content-Type";

Json envelope(int code, const std::string& message) {
    char text[16];
    std::snprintf(text, sizeof text, "err.%03d", code);
    return Json{{"status", 0}, {"error", {{"code", text}, {"message", message}}}};
}

// The answer of a request refused because too much waits already, as the gate sends it.
std::string busyAnswer() {
    const std::string body = envelope(ServiceError::kBusy, ServiceError::kBusyMessage).dump();
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
}

// The answer of a request whose framing is broken or could be read another way, as the gate
// sends it before it closes the connection.
std::string malformedAnswer() {
    const std::string body = envelope(ServiceError::kBadRequest, "malformed request").dump();
    return "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Descriptors kept beside the connections: the database, the pictures and files being read
// and written, the gates' own, the standard streams.
constexpr std::size_t kReservedDescriptors = 256;

// The connections of both ports together under a limit of `descriptors`.
std::size_t connectionRoom(std::size_t descriptors) {
    return descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors
                                                  : descriptors / 2;
}

// The answer to a request that does not carry the owner key on a route that asks for it: a page
// for a browser, the service's envelope for anything else.
ServiceAnswer ownersOnly(const ServiceRequest& request) {
    constexpr const char* kWhy =
        "this local world answers only the programs of the person it belongs to";
    if (request.header("accept").value_or("").find("text/html") != std::string::npos)
        return WorldPage::answer("Not yours",
                                 "<h2>This local world is not yours</h2><p>It answers only the "
                                 "programs of the person it belongs to.</p>",
                                 403);
    return ServiceAnswer::json(envelope(ServiceError::kOwnersOnly, kWhy), 403);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The server's end of every connection open on `port`: the process's connected TCP
// sockets whose own address has that port (a client's end has a port of its own).
std::vector<int> connectionsOn(int port) {
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(folder))
            continue;
        sockaddr_storage own{}, peer{};
        socklen_t ownLength = sizeof own, peerLength = sizeof peer;
        int type = 0;
        socklen_t typeLength = sizeof type;
        if (::getsockname(int(fd), reinterpret_cast<sockaddr*>(&own), &ownLength) != 0 ||
            ::getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 ||
            type != SOCK_STREAM ||
            ::getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        int ownPort = -1;
        if (own.ss_family == AF_INET)
            ownPort = ntohs(reinterpret_cast<const sockaddr_in*>(&own)->sin_port);
        else if (own.ss_family == AF_INET6)
            ownPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&own)->sin6_port);
        if (ownPort == port)
            found.push_back(int(fd));
    }
    ::closedir(folder);
    return found;
}

}  // namespace

LocalService::LocalService(Options options) : options_(std::move(options)) {
    ServiceWorld::Options worldOptions;
    worldOptions.dataDirectory = options_.dataDirectory;
    worldOptions.tokenLifetimeSeconds = options_.tokenLifetimeSeconds;
    worldOptions.clock = options_.clock;
    worldOptions.maximumWaitingBytes = options_.maximumWaitingBytes;
    const bool firstStart = SeedWorld::isEmptyFolder(options_.dataDirectory);
    world_ = std::make_unique<ServiceWorld>(worldOptions);
    if (options_.seedEmptyFolder && firstStart)
        SeedWorld::seed(*world_);
    filters_ = std::make_unique<FilterCatalogue>(options_.resourceDirectory, options_.keptDrawings);
    AccountEndpoints::install(router_, *world_);
    PostEndpoints::install(router_, *world_);
    FriendEndpoints::install(router_, *world_);
    OutsideNetworks::install(router_, *world_);
    NetworkSignInPages::install(router_, *world_,
                                {options_.twitterConsumerKey, options_.twitterConsumerSecret});
    SocialEndpoints::install(router_, *world_);
    NewsEndpoints::install(router_, *world_);
    StorageEndpoints::install(router_, *world_, *filters_);
    SiteEndpoints::install(router_);
    ProgrammeEndpoints::install(router_, *world_);
    NoticeEndpoints::install(router_, *world_);
    ShopEndpoints::install(router_, *world_);
    OfferEndpoints::install(router_, *world_, options_.applicationsDirectory);
    ShopMailLinkEndpoints::install(router_, *world_);
    WallpaperEndpoints::install(router_, *world_);
    SettingsEndpoints::install(router_, *world_);
    MailPageEndpoints::install(router_);
    VerificationEndpoints::install(verificationRouter_, *world_);
    // Each host answers for its own address: a start joining the world checks both.
    WorldJoin::install(router_, *world_, [this] { return baseURL(); });
    WorldJoin::install(verificationRouter_, *world_, [this] { return verificationBaseURL(); });
}

LocalService::~LocalService() {
    stop();
}

std::string LocalService::baseURL() const {
    std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
    return "http://" + host + ":" + std::to_string(port_);
}

std::string LocalService::verificationBaseURL() const {
    std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
    return "http://" + host + ":" + std::to_string(verificationPort_);
}

std::size_t LocalService::connectionsAllowedBy(std::size_t descriptors) {
    // Never 0, which would be no cap at all.
    return std::max<std::size_t>(
        1, connectionRoom(descriptors) - verificationConnectionsAllowedBy(descriptors));
}

// A few SMS and calls at a time are all it serves, but its cap follows the limit as the
// service's does: a fixed one would be a small number of slow clients to fill.
std::size_t LocalService::verificationConnectionsAllowedBy(std::size_t descriptors) {
    return std::max<std::size_t>(1, connectionRoom(descriptors) / 4);
}

std::vector<std::string> LocalService::routes() const {
    auto routes = router_.describe();
    for (auto& route : verificationRouter_.describe())
        routes.push_back(std::move(route));
    return routes;
}

ServiceAnswer LocalService::handle(const std::string& method, const std::string& target,
                                   const std::map<std::string, std::string>& headers,
                                   std::string_view body) {
    return handle(router_, method, target, headers, body);
}

ServiceAnswer LocalService::handle(const Router& router, const std::string& method,
                                   const std::string& target,
                                   const std::map<std::string, std::string>& headers,
                                   std::string_view body) {
    // What a fault names of the request: its route once known (its path may carry a token),
    // else its address without the values of its parameters.
    std::string shown = foundation::printableAddress(target);
    try {
        ServiceRequest request;
        request.method = method;
        for (const auto& [name, value] : headers)
            request.headers[lowerCase(name)] = value;
        auto question = target.find('?');
        std::string path = target.substr(0, question);
        request.segments = ServiceRequest::splitPath(path);
        std::string error;
        if (question != std::string::npos) {
            auto query =
                RequestBody::decodeForm(target.substr(question + 1), options_.limits, &error);
            if (!query)
                throw ServiceError(ServiceError::kBadRequest, error, 400);
            request.parameters = std::move(*query);
        }
        auto decoded = RequestBody::decode(request.header("content-type").value_or(""), body,
                                           options_.limits, &error);
        if (!decoded)
            throw ServiceError(ServiceError::kBadRequest, error, 400);
        for (auto& field : decoded->fields)
            request.parameters.push_back(std::move(field));
        request.files = std::move(decoded->files);

        bool pathMatched = false;
        const Router::Route* route = router.match(request, &pathMatched);
        if (!route) {
            return ServiceAnswer::json(
                envelope(ServiceError::kNotFound,
                         pathMatched ? "method not allowed" : "no such path"),
                pathMatched ? 405 : 404);
        }
        shown = route->pattern;
        // Before anything else the route asks: whether the caller may reach the world at all.
        if (route->reach == Reach::Owner &&
            !world_->standIn().isOwnerKey(request.header(kOwnerKeyHeader).value_or("")))
            return ownersOnly(request);
        // The request's reads come from a snapshot of their own, beside the other requests.
        Database::ReadScope reading(world_->db());
        // What the route declared it needs is checked here, before its handler runs.
        switch (route->access) {
            case Access::None:
                break;
            case Access::APIKey: {
                auto key = request.header("api-key");
                if (!NoticeEndpoints::acceptsKey(key ? &*key : nullptr, options_.apiKey))
                    return ServiceAnswer::json({{"status", "0"}, {"error", {{"code", "err.401"}}}},
                                               401);
                break;
            }
            case Access::Device: {
                auto uuid = request.parameter("uuid");
                if (!uuid || uuid->empty())
                    uuid = request.header("uuid");
                if (!uuid || uuid->empty())
                    throw ServiceError(ServiceError::kBadRequest, "the request names no device");
                break;
            }
            case Access::Member:
                request.checkedMember = world_->authenticate(request);
                break;
            case Access::StandIn: {
                auto secret = request.header("x-stand-in-secret");
                if (!secret)
                    secret = request.parameter("standInSecret");
                if (!secret || !world_->standIn().matches(*secret))
                    throw ServiceError(ServiceError::kNotAllowed,
                                       "only the networks' own pages speak for them", 403);
                break;
            }
        }
        return route->handler(request);
    } catch (const ServiceError& refusal) {
        return ServiceAnswer::json(envelope(refusal.code(), refusal.what()), refusal.httpStatus());
    } catch (const std::exception& fault) {
        std::cerr << "lirvane-localservice: " << method << " " << shown << ": " << fault.what()
                  << "\n";
        return ServiceAnswer::json(envelope(500, "internal error"), 500);
    }
}

void LocalService::keepRawBody(const httplib::Request& req) {
    // The request object is the server's own, not const; only the view is.
    auto& request = const_cast<httplib::Request&>(req);
    auto type = request.headers.find("Content-Type");
    // Forms too: httplib would refuse one over 8 KB before the service's own limits and
    // envelope apply.
    if (type != request.headers.end() &&
        (lowerCase(type->second).rfind("multipart/form-data", 0) == 0 ||
         lowerCase(type->second).rfind("application/x-www-form-urlencoded", 0) == 0)) {
        std::string value = type->second;
        request.headers.erase(type);
        request.headers.emplace(kKeptContentType, value);
        request.headers.emplace("Content-Type", "application/octet-stream");
    }
}

std::string LocalService::contentTypeOf(const httplib::Request& request) {
    if (request.has_header(kKeptContentType))
        return request.get_header_value(kKeptContentType);
    return request.get_header_value("Content-Type");
}

int LocalService::listen(const Router& router, int port, int threads, std::size_t connections,
                         std::unique_ptr<GatedServer>& owned, std::thread& thread) {
    // A client that stops sending loses its connection after a few quiet seconds, and a
    // connection waits for its request at the gate, not in a worker, so that slow or
    // stalled clients, however many, cannot keep the others waiting.
    GatedServer::Options gated;
    gated.limits.silenceSeconds = options_.readTimeoutSeconds;
    gated.limits.idleSeconds = options_.keepAliveSeconds;
    gated.limits.headSeconds = options_.headSeconds;
    gated.limits.clock = options_.connectionClock;
    gated.limits.maximumBodyBytes = options_.limits.maximumBodyBytes + 64 * 1024;
    gated.limits.total = &world_->waitingTotal();
    gated.limits.busyAnswer = busyAnswer();
    gated.limits.malformedAnswer = malformedAnswer();
    gated.limits.maximumConnections = connections;
    gated.minimumWorkers = std::max(1, threads);
    gated.maximumWorkers = std::max(threads, options_.maximumConnectionWorkers);
    gated.writeTimeoutSeconds = options_.readTimeoutSeconds;
    owned = std::make_unique<GatedServer>(gated);
    auto& server = owned->http();
    auto serve = [this, &router](const httplib::Request& req, httplib::Response& res,
                                 std::string_view body) {
        std::map<std::string, std::string> headers;
        for (const auto& [name, value] : req.headers)
            headers[lowerCase(name)] = value;
        headers.erase(lowerCase(kKeptContentType));
        headers["content-type"] = contentTypeOf(req);
        std::string target = req.target;
        ServiceAnswer answer = handle(router, req.method, target, headers, body);
        res.status = answer.status;
        res.body = std::move(answer.body);
        res.set_header("Content-Type", answer.contentType);
        if (!answer.location.empty())
            res.set_header("Location", answer.location);
    };
    owned->serveAll(serve);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(
                envelope(res.status == 413 ? ServiceError::kBadRequest : ServiceError::kNotFound,
                         "refused")
                    .dump(),
                "application/json");
    });
    server.set_payload_max_length(options_.limits.maximumBodyBytes + 64 * 1024);
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(options_.keepAliveSeconds);
    server.set_tcp_nodelay(true);
    server.set_read_timeout(options_.readTimeoutSeconds);
    server.set_write_timeout(options_.readTimeoutSeconds);
    // httplib listens with a backlog of 5: a burst of connections would wait a second for
    // the kernel to retry each one past it. The listening socket is widened once bound.
    auto listening = std::make_shared<int>(-1);
    server.set_socket_options([listening](int socket) {
        int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (*listening < 0)
            *listening = socket;
    });
    int bound = 0;
    if (port == 0) {
        bound = server.bind_to_any_port(options_.host);
    } else if (server.bind_to_port(options_.host, port)) {
        bound = port;
    }
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port));
    // Known once bound: the names and port the server answers for.
    server.set_pre_routing_handler([check = CallerCheck(options_.host, bound)](
                                       const httplib::Request& req, httplib::Response& res) {
        std::map<std::string, std::string> headers;
        for (const auto& [name, value] : req.headers)
            headers.emplace(lowerCase(name), value);
        if (auto refusal = check.refusal(req.method, headers)) {
            res.status = 403;
            res.set_content(envelope(ServiceError::kNotAllowed, *refusal).dump(),
                            "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        keepRawBody(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (*listening >= 0)
        ::listen(*listening, SOMAXCONN);
    thread = std::thread([&server] { server.listen_after_bind(); });
    // Until listen_after_bind runs, stop() would not reach it.
    while (!server.is_running())
        std::this_thread::yield();
    return bound;
}

void LocalService::start() {
    std::size_t connections = options_.maximumConnections;
    std::size_t verificationConnections = 0;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        if (connections == 0)
            connections = connectionsAllowedBy(limit.rlim_cur);
        verificationConnections = verificationConnectionsAllowedBy(limit.rlim_cur);
    }
    port_ = listen(router_, options_.port, options_.threads, connections, server_, thread_);
    world_->setBaseURL(baseURL());
    // A few SMS and calls at a time.
    verificationPort_ = listen(verificationRouter_, options_.verificationPort, 2,
                               verificationConnections, verificationServer_, verificationThread_);
}

void LocalService::stop() {
    auto end = [](std::unique_ptr<GatedServer>& server, std::thread& thread, int port) {
        if (!server)
            return;
        server->http().stop();
        // A connection its client keeps alive would hold the stop for the whole idle time
        // the server grants it. Once nothing more is accepted, the reading side of every
        // connection is shut: an idle one ends at once, one being served ends after its
        // answer is written.
        if (port > 0) {
            for (int fd : connectionsOn(port))
                ::shutdown(fd, SHUT_RD);
        }
        if (thread.joinable())
            thread.join();
        server->finish();
        server.reset();
    };
    end(server_, thread_, port_);
    end(verificationServer_, verificationThread_, verificationPort_);
}

}  // namespace localservice
