/*
 * Runs a scripted HTTP or HTTPS server inside the test process, on loopback. The constructor binds
 * the port and starts the listening thread. From then on State::handle runs on a connection's own
 * thread: it records the request, picks a handler with match() and turns the CannedResponse into a
 * plain or a streamed answer. The test's thread adds routes and reads recordings meanwhile, so
 * both sides meet under State::mutex. stop() has to wake waiting answers, stop the server and end
 * open connections before it joins the listening thread, or the join would wait for them.
 */
#include "support/StandInService.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "LocalService.h"
#include "RequestBody.h"
#include "platform/foundation/Config.h"
#include "platform/net/FormURLEncoding.h"
#include "support/ChildProcess.h"

namespace testsupport {
namespace {

// A thread per connection, started when the connection arrives: a test opens a handful of
// connections, and a fixed pool would start dozens of threads for every test. Finished
// threads are joined as new ones start, so a long-running service does not pile them up.
class ThreadPerConnection : public httplib::TaskQueue {
  public:
    // Only workers whose flag is set are joined here, so the sweep hardly waits; a busy connection
    // stays in the list until a later call or shutdown().
    void enqueue(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (*it->done) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        // The flag is shared because Worker entries move when the vector grows or erases, so the
        // running thread could not keep a pointer into its own entry.
        auto done = std::make_shared<std::atomic<bool>>(false);
        workers_.push_back({std::thread([task = std::move(task), done] {
                                task();
                                *done = true;
                            }),
                            done});
    }

    // httplib calls this when its listening loop ends. The list is swapped out so that the lock is
    // not held during the joins, which last until each connection's task returns.
    void shutdown() override {
        std::vector<Worker> workers;
        {
            std::lock_guard lock(mutex_);
            workers.swap(workers_);
        }
        for (auto& worker : workers)
            worker.thread.join();
    }

  private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex_;
    std::vector<Worker> workers_;
};

// Ends every connection this process accepted on `port`: a worker of the server waits on an
// idle kept-alive connection until the client closes it or its keep-alive time runs out,
// and stopping the server would wait that long.
void shutDownConnectionsTo(int port) {
    // Linux lists the process's open descriptors here, one entry per number. If the folder cannot
    // be opened, nothing is ended early and idle connections run into their keep-alive time.
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // "." and ".." do not parse as numbers and drop out here, as does the descriptor opendir()
        // itself holds.
        if (*end != '\0' || fd == ::dirfd(fds))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        // getsockname() fails on files and pipes, which skips them. A client socket of this same
        // process has `port` as its peer's port, not as its local one, so only the server's side
        // matches.
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local),
                          &localLength) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port) {
            continue;
        }
        // The listening socket has no peer; accepted ones do.
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) ==
            0) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
        }
    }
    ::closedir(fds);
}

// The first of several equal names wins: for a=1&a=2, "a" gives "1". A name with an empty value
// gives an empty string, an absent one gives nullopt.
std::optional<std::string> find(const std::vector<std::pair<std::string, std::string>>& pairs,
                                const std::string& name) {
    for (const auto& [key, value] : pairs) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// compare() clamps the length to the text, so a text shorter than the prefix is simply unequal. An
// empty prefix fits every text, which is how the route "*" matches all paths.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A fresh key and a self-signed certificate for 127.0.0.1, valid for a day.
std::unique_ptr<httplib::Server> makeTLSServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!key || !certificate)
        throw std::runtime_error("the stand-in service could not make a key");
    // The version field counts from zero: 2 means X.509 version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // The start lies 3600 s in the past, so a certificate used at once is already valid even if
    // clocks differ slightly.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed. The signature covers the fields set above, so
    // signing comes last.
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(certificate, key);
    // The server's TLS context holds references of its own by now; these calls release only the
    // ones made here.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return server;
}

}  // namespace

// tolower() is undefined for negative values, hence the casts. "Content-Type" and "content-type"
// are equal under this order, so a map using it holds one entry for both.
bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    auto it = headers.find(name);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> RecordedRequest::queryValue(const std::string& name) const {
    return find(queryItems, name);
}

std::optional<std::string> RecordedRequest::formValue(const std::string& name) const {
    return find(formFields, name);
}

// The pointer leads into this request's own `parts`: keep the request in a variable for as long as
// the part is used.
const RecordedPart* RecordedRequest::part(const std::string& name) const {
    for (const auto& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

CannedResponse CannedResponse::json(const Json& value, int status) {
    CannedResponse response;
    response.status = status;
    response.body = value.dump();
    return response;
}

CannedResponse CannedResponse::text(std::string body, std::string contentType, int status) {
    CannedResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

// Base URLs, prefixed routes, settings and the offline environment are all derived from this
// table. Service and TokenServer share a prefix, so a route added for one answers the other as
// well.
const std::vector<StandInService::EndpointInfo>& StandInService::endpoints() {
    static const std::vector<EndpointInfo> list = {
        {Endpoint::Service, "service.baseURL", "/service"},
        // The token endpoints are paths of the own service.
        {Endpoint::TokenServer, "tokenServer.baseURL", "/service"},
        {Endpoint::Stamp, "stamp.baseURL", "/stamp"},
        {Endpoint::Storage, "storage.baseURL", "/storage"},
        {Endpoint::Facebook, "facebook.baseURL", "/facebook"},
        {Endpoint::Twitter, "twitter.baseURL", "/twitter"},
        {Endpoint::Mixi, "mixi.baseURL", "/mixi"},
        {Endpoint::Verification, "verification.baseURL", "/verification"},
    };
    return list;
}

std::vector<std::pair<std::string, std::string>> offlineEnvironment() {
    std::string nowhere = refusedURL();
    std::vector<std::pair<std::string, std::string>> environment;
    for (const auto& endpoint : StandInService::endpoints())
        environment.emplace_back(foundation::Config::environmentName(endpoint.settingKey), nowhere);
    // These settings have no row in endpoints(), so they are named one by one.
    for (const char* key : {"site.baseURL", "site.probeURL", "rating.probeURL",
                            "kvtUserLog.endpoint", "facebook.dialogBaseURL"})
        environment.emplace_back(foundation::Config::environmentName(key), nowhere);
    return environment;
}

struct StandInService::State {
    std::unique_ptr<httplib::Server> owned;
    // Declared after `owned` because members are initialised in that order and the reference binds
    // to what `owned` holds.
    httplib::Server& server;
    explicit State(bool tls)
        : owned(tls ? makeTLSServer() : std::make_unique<httplib::Server>()), server(*owned) {}
    // Guards `stopping`, `routes`, `fallback` and `requests`; it is not held while a handler runs.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<Route> routes;
    Handler fallback;
    std::vector<RecordedRequest> requests;

    // Waits up to `seconds` of real time; false when the service is stopping.
    bool pause(double seconds) {
        // The wait releases the mutex, so other connections go on being served. The predicate
        // absorbs spurious wake-ups and ends the wait at once if the service is already stopping.
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return stopping; });
    }

    RecordedRequest record(const httplib::Request& req) {
        RecordedRequest r;
        r.method = req.method;
        r.remotePort = req.remote_port;
        // The query is cut from the raw target: "/stamp/a?x=1&y=2" records "x=1&y=2". Without a
        // question mark, `query` and `queryItems` stay empty.
        auto question = req.target.find('?');
        r.path = req.path;
        if (question != std::string::npos) {
            r.query = req.target.substr(question + 1);
            r.queryItems = net::FormURLEncoding::parseQueryString(r.query);
        }
        for (const auto& [name, value] : req.headers) {
            // httplib adds these entries to describe the connection; the client did not send them.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT") {
                continue;
            }
            r.headers[name] = value;
        }
        r.body = req.body;
        // Forms are read by the local service's decoder (the client's own for the
        // urlencoded ones); a body that does not decode records no fields.
        std::string type = localservice::LocalService::contentTypeOf(req);
        // This helper header is kept out of the record, and the type found by contentTypeOf() is
        // stored as Content-Type instead, so tests look it up under its usual name.
        r.headers.erase("X-Localservice-Content-Type");
        if (!type.empty())
            r.headers["Content-Type"] = type;
        if (auto decoded = localservice::RequestBody::decode(type, req.body)) {
            r.formFields = std::move(decoded->fields);
            for (auto& file : decoded->files)
                r.parts.push_back({std::move(file.name), std::move(file.fileName),
                                   std::move(file.contentType), std::string(file.content)});
        }
        return r;
    }

    // Searches from the newest route back, so a test can override an earlier one. The handler is
    // returned as a copy and runs after the lock is released, so it may itself call route() or
    // requests().
    Handler match(const RecordedRequest& r) {
        std::lock_guard lock(mutex);
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            bool methodMatches = it->method == "*" || it->method == r.method ||
                                 (it->method == "GET" && r.method == "HEAD");
            if (!methodMatches)
                continue;
            bool pathMatches = !it->path.empty() && it->path.back() == '*'
                                   ? startsWith(r.path, it->path.substr(0, it->path.size() - 1))
                                   : it->path == r.path;
            if (pathMatches)
                return it->handler;
        }
        return fallback;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r = record(req);
        {
            // Recorded before the handler is called and before any delay, so a test can see a
            // request whose answer is still held back.
            std::lock_guard lock(mutex);
            requests.push_back(r);
        }
        Handler handler = match(r);
        CannedResponse answer =
            handler ? handler(r) : CannedResponse::text("no route", "text/plain", 404);
        if (answer.delaySeconds > 0 && !pause(answer.delaySeconds))
            return;

        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(name, value);
        // The filler is used only when no body was given; otherwise `bodySize` has no effect.
        bool generated = answer.body.empty() && answer.bodySize > 0;
        bool streamed = generated || answer.unknownLength || answer.truncateAfter ||
                        answer.stallAfter || answer.dripSeconds > 0;
        if (!streamed) {
            if (answer.contentType.empty()) {
                res.body = answer.body;
            } else {
                res.set_content(answer.body, answer.contentType.c_str());
            }
            return;
        }
        // httplib calls the provider after handle() has returned and `answer` is gone, so the
        // provider shares ownership of the body.
        auto body = std::make_shared<std::string>(generated ? std::string(answer.bodySize, 'x')
                                                            : answer.body);
        // A chunk of zero bytes would never move the offset forward.
        std::size_t chunk = std::max<std::size_t>(1, answer.chunkSize);
        auto truncate = answer.truncateAfter;
        auto stall = answer.stallAfter;
        double drip = answer.dripSeconds;
        auto self = this;
        // httplib calls this repeatedly with the number of body bytes sent so far; returning false
        // breaks the connection off. With a 40000-byte body and chunks of 16384, the writes are
        // 16384, 16384 and 7232 bytes.
        auto provide = [body, chunk, truncate, stall, drip, self](std::size_t offset,
                                                                  httplib::DataSink& sink) {
            std::size_t end = body->size();
            if (truncate)
                end = std::min(end, *truncate);
            if (stall)
                end = std::min(end, *stall);
            if (offset >= end) {
                // Checked before truncation, so an answer with both limits holds the connection
                // once the smaller one is reached. pause() turns false when the service stops,
                // which ends the loop.
                if (stall) {
                    // Hold the connection until the service stops.
                    while (self->pause(3600)) {
                    }
                    return false;
                }
                if (truncate)
                    return false;
                // Ends a chunked body. With an announced length, httplib stops asking once all
                // bytes are out.
                sink.done();
                return true;
            }
            if (drip > 0 && offset > 0 && !self->pause(drip))
                return false;
            std::size_t n = std::min(chunk, end - offset);
            return sink.write(body->data() + offset, n);
        };
        if (answer.unknownLength) {
            res.set_chunked_content_provider(
                answer.contentType, [provide](std::size_t offset, httplib::DataSink& sink) {
                    return provide(offset, sink);
                });
        } else {
            // Announces the whole body's size even when truncating: with 100 bytes and
            // `truncateAfter` 40, the client is promised 100 and gets 40.
            res.set_content_provider(
                body->size(), answer.contentType,
                [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    return provide(offset, sink);
                });
        }
    }
};

StandInService::StandInService(int port, bool tls)
    : state_(std::make_shared<State>(tls)), tls_(tls) {
    // The server lives inside the state and is stopped before the state goes: plain
    // pointers do not keep the state alive from within.
    State* state = state_.get();
    auto handle = [state](const httplib::Request& req, httplib::Response& res) {
        state->handle(req, res);
    };
    auto& server = state_->server;
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        localservice::LocalService::keepRawBody(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // httplib sends every path here and match() does the real routing, so routes can be added
    // while the server runs.
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.Put(".*", handle);
    server.Delete(".*", handle);
    server.Patch(".*", handle);
    server.Options(".*", handle);
    server.set_keep_alive_max_count(100000);
    server.set_keep_alive_timeout(2);
    server.set_tcp_nodelay(true);
    // httplib takes ownership of the queue and deletes it.
    server.new_task_queue = [] { return new ThreadPerConnection(); };
    if (port == 0) {
        port_ = server.bind_to_any_port("127.0.0.1");
    } else if (server.bind_to_port("127.0.0.1", port)) {
        port_ = port;
    }
    // Covers both failures: bind_to_any_port() returns a negative number, and a fixed port that
    // cannot be bound leaves `port_` at 0.
    if (port_ <= 0)
        throw std::runtime_error("the stand-in service could not listen");
    // The port is bound already, so clients may connect as soon as the constructor returns; they
    // queue until the loop accepts them.
    thread_ = std::thread([state] { state->server.listen_after_bind(); });
}

StandInService::~StandInService() {
    stop();
}

void StandInService::stop() {
    // shutdown() makes the blocked accept() fail, which ends the thread. The descriptor is closed
    // only after the join, so its number cannot be reused while accept() may still use it.
    if (silentSocket_ >= 0) {
        ::shutdown(silentSocket_, SHUT_RDWR);
        if (silentThread_.joinable())
            silentThread_.join();
        ::close(silentSocket_);
        silentSocket_ = -1;
    }
    {
        // Set under the mutex so that no pause() can check the flag and then miss the wake-up. A
        // repeated call, such as the destructor's after an explicit stop(), returns here.
        std::lock_guard lock(state_->mutex);
        if (state_->stopping)
            return;
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The server has to be running before it can be told to stop.
    while (!state_->server.is_running() && thread_.joinable())
        std::this_thread::yield();
    // Stops the accepting of connections first, then ends the open ones; the join below also waits
    // for the connection threads, through ThreadPerConnection::shutdown().
    state_->server.stop();
    shutDownConnectionsTo(port_);
    if (thread_.joinable())
        thread_.join();
}

std::string StandInService::baseURL() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string StandInService::baseURL(Endpoint endpoint) const {
    for (const auto& info : endpoints()) {
        if (info.endpoint == endpoint)
            return baseURL() + info.prefix;
    }
    return baseURL();
}

std::string StandInService::url(const std::string& path) const {
    return baseURL() + path;
}

std::string StandInService::silentURL() const {
    // Started on first use: only a few tests need it, and every service would otherwise pay
    // for a listening socket and a thread of its own.
    std::call_once(silentStarted_, [this] { startSilentServer(); });
    return "http://127.0.0.1:" + std::to_string(silentPort_) + "/";
}

// Accepts connections and closes them without a word.
void StandInService::startSilentServer() const {
    silentSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Each step runs only if the one before succeeded. getsockname() reads back the port the
    // kernel chose, and only then are `silentPort_` and the thread set.
    if (silentSocket_ >= 0 &&
        ::bind(silentSocket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(silentSocket_, 16) == 0 &&
        ::getsockname(silentSocket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        silentPort_ = ntohs(address.sin_port);
        int fd = silentSocket_;
        silentThread_ = std::thread([fd] {
            for (;;) {
                int client = ::accept(fd, nullptr, nullptr);
                if (client < 0)
                    return;
                ::close(client);
            }
        });
    }
}

// Fixture reloads the settings in SetUp() and TearDown(), so call this after SetUp(), in each test
// that needs it.
void StandInService::useForAllEndpoints() const {
    for (const auto& info : endpoints()) {
        foundation::Config::shared().set(info.settingKey, baseURL(info.endpoint));
    }
}

void StandInService::route(const std::string& method, const std::string& path,
                           CannedResponse response) {
    // The lambda keeps its own copy, so the same answer is given however often the route is hit.
    route(method, path, [response](const RecordedRequest&) { return response; });
}

void StandInService::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->routes.push_back({method, path, std::move(handler)});
}

// With Endpoint::Stamp and "/list", the route is registered for "/stamp/list"; a trailing "*"
// works here too.
void StandInService::route(Endpoint endpoint, const std::string& method, const std::string& path,
                           CannedResponse response) {
    std::string prefix;
    for (const auto& info : endpoints()) {
        if (info.endpoint == endpoint)
            prefix = info.prefix;
    }
    route(method, prefix + path, std::move(response));
}

// Setting an empty handler brings the 404 answer back.
void StandInService::setFallback(Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->fallback = std::move(handler);
}

// Returns a copy, so the caller can walk it without the lock while new requests arrive.
std::vector<RecordedRequest> StandInService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::size_t StandInService::requestCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

std::optional<RecordedRequest> StandInService::lastRequest() const {
    std::lock_guard lock(state_->mutex);
    if (state_->requests.empty())
        return std::nullopt;
    return state_->requests.back();
}

// Forgets the recordings only; routes and fallback stay.
void StandInService::clearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

}  // namespace testsupport
