#include "LocalService.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include <httplib.h>

#include "AccountEndpoints.h"
#include "FilterCatalogue.h"
#include "FriendEndpoints.h"
#include "MailPageEndpoints.h"
#include "NewsEndpoints.h"
#include "NoticeEndpoints.h"
#include "OfferEndpoints.h"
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
#include "StorageEndpoints.h"
#include "VerificationEndpoints.h"
#include "WallpaperEndpoints.h"

namespace localservice {
namespace {

constexpr const char* kKeptContentType = "X-Localservice-Content-Type";

Json envelope(int code, const std::string& message) {
    char text[16];
    std::snprintf(text, sizeof text, "err.%03d", code);
    return Json{{"status", 0}, {"error", {{"code", text}, {"message", message}}}};
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

LocalService::LocalService(Options options) : options_(std::move(options)) {
    ServiceWorld::Options worldOptions;
    worldOptions.dataDirectory = options_.dataDirectory;
    worldOptions.tokenLifetimeSeconds = options_.tokenLifetimeSeconds;
    worldOptions.clock = options_.clock;
    const bool firstStart = SeedWorld::isEmptyFolder(options_.dataDirectory);
    world_ = std::make_unique<ServiceWorld>(worldOptions);
    if (options_.seedEmptyFolder && firstStart)
        SeedWorld::seed(*world_);
    filters_ = std::make_unique<FilterCatalogue>(options_.resourceDirectory);
    AccountEndpoints::install(router_, *world_);
    PostEndpoints::install(router_, *world_);
    FriendEndpoints::install(router_, *world_);
    SocialEndpoints::install(router_, *world_);
    NewsEndpoints::install(router_, *world_);
    StorageEndpoints::install(router_, *world_, *filters_);
    SiteEndpoints::install(router_);
    ProgrammeEndpoints::install(router_, *world_);
    NoticeEndpoints::install(router_, *world_, options_.apiKey);
    ShopEndpoints::install(router_, *world_);
    OfferEndpoints::install(router_, *world_);
    ShopMailLinkEndpoints::install(router_, *world_);
    WallpaperEndpoints::install(router_, *world_);
    SettingsEndpoints::install(router_, *world_);
    MailPageEndpoints::install(router_, *world_);
    VerificationEndpoints::install(verificationRouter_, *world_);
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

std::vector<std::string> LocalService::routes() const {
    auto routes = router_.describe();
    for (auto& route : verificationRouter_.describe())
        routes.push_back(std::move(route));
    return routes;
}

ServiceAnswer LocalService::handle(const std::string& method, const std::string& target,
                                   const std::map<std::string, std::string>& headers,
                                   const std::string& body) {
    return handle(router_, method, target, headers, body);
}

ServiceAnswer LocalService::handle(const Router& router, const std::string& method,
                                   const std::string& target,
                                   const std::map<std::string, std::string>& headers,
                                   const std::string& body) {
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
        const Router::Handler* handler = router.match(request, &pathMatched);
        if (!handler) {
            return ServiceAnswer::json(
                envelope(ServiceError::kNotFound,
                         pathMatched ? "method not allowed" : "no such path"),
                pathMatched ? 405 : 404);
        }
        return (*handler)(request);
    } catch (const ServiceError& refusal) {
        return ServiceAnswer::json(envelope(refusal.code(), refusal.what()), refusal.httpStatus());
    } catch (const std::exception& fault) {
        std::cerr << "lirvane-localservice: " << method << " " << target << ": " << fault.what()
                  << "\n";
        return ServiceAnswer::json(envelope(500, "internal error"), 500);
    }
}

void LocalService::keepRawBody(const httplib::Request& req) {
    // The request object is the server's own, not const; only the view is.
    auto& request = const_cast<httplib::Request&>(req);
    auto type = request.headers.find("Content-Type");
    if (type != request.headers.end() &&
        lowerCase(type->second).rfind("multipart/form-data", 0) == 0) {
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

int LocalService::listen(const Router& router, int port, int threads,
                         std::unique_ptr<httplib::Server>& owned, std::thread& thread) {
    owned = std::make_unique<httplib::Server>();
    auto& server = *owned;
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        keepRawBody(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto serve = [this, &router](const httplib::Request& req, httplib::Response& res) {
        std::map<std::string, std::string> headers;
        for (const auto& [name, value] : req.headers)
            headers[lowerCase(name)] = value;
        headers.erase(lowerCase(kKeptContentType));
        headers["content-type"] = contentTypeOf(req);
        std::string target = req.target;
        ServiceAnswer answer = handle(router, req.method, target, headers, req.body);
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    };
    for (auto add : {&httplib::Server::Get, &httplib::Server::Post, &httplib::Server::Put,
                     &httplib::Server::Delete}) {
        (server.*add)(".*", serve);
    }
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
    server.set_read_timeout(30);
    threads = std::max(1, threads);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    int bound = 0;
    if (port == 0) {
        bound = server.bind_to_any_port(options_.host);
    } else if (server.bind_to_port(options_.host, port)) {
        bound = port;
    }
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port));
    thread = std::thread([&server] { server.listen_after_bind(); });
    // Until listen_after_bind runs, stop() would not reach it.
    while (!server.is_running())
        std::this_thread::yield();
    return bound;
}

void LocalService::start() {
    port_ = listen(router_, options_.port, options_.threads, server_, thread_);
    world_->setBaseURL(baseURL());
    // A few SMS and calls at a time.
    verificationPort_ = listen(verificationRouter_, options_.verificationPort, 2,
                               verificationServer_, verificationThread_);
}

void LocalService::stop() {
    auto end = [](std::unique_ptr<httplib::Server>& server, std::thread& thread) {
        if (!server)
            return;
        server->stop();
        if (thread.joinable())
            thread.join();
        server.reset();
    };
    end(server_, thread_);
    end(verificationServer_, verificationThread_);
}

}  // namespace localservice
