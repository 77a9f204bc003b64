#pragma once

// A local service on a loopback port in a fresh data folder, with a clock the test sets,
// and helpers that speak to it over HTTP as the application's client does.

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <httplib.h>

#include "LocalService.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/MultipartFormData.h"
#include "platform/security/Digest.h"
#include "support/TestFixture.h"

namespace localservicetest {

// What the service answered: the HTTP status and the JSON body (null when not JSON).
struct Answer {
    int status = 0;
    Json json;
    std::string body;
    std::string contentType;
    std::string location;  // of a redirect

    bool ok() const { return status == 200 && foundation::json::integer(json, "status") == 1; }
    std::string errorCode() const {
        const Json* code = foundation::json::get(json, {"error", "code"});
        return code ? code->get<std::string>() : "";
    }
};

struct Member {
    std::int64_t identifier = 0;
    std::string token;
    std::string uuid;
};

// HTTP helpers over one keep-alive connection (one per thread). With the world's owner key,
// every request carries it, as the person's programs' requests do; without, they are another
// user's.
class Client {
  public:
    explicit Client(int port, const std::string& ownerKey = "") : http_("127.0.0.1", port) {
        if (!ownerKey.empty())
            http_.set_default_headers({{"X-Owner-Key", ownerKey}});
        http_.set_keep_alive(true);
        // The request's head and body go out in two writes: with Nagle's algorithm the body
        // waited for the service's delayed acknowledgement of the head, about 40 ms a request.
        http_.set_tcp_nodelay(true);
        // A loaded machine (sanitizers, tests in parallel) may take long to answer; the
        // answer is what counts here, not its time: these only catch a service that hangs.
        const auto guard = static_cast<time_t>(testsupport::guardSeconds(120));
        http_.set_connection_timeout(guard);
        http_.set_read_timeout(guard);
        http_.set_write_timeout(guard);
    }

    // No answer (status 0) says why in its body: refused, or a hang the guard above ended.
    static Answer answerOf(const httplib::Result& result) {
        Answer answer;
        if (!result) {
            answer.body = "no answer: " + httplib::to_string(result.error());
            return answer;
        }
        answer.status = result->status;
        answer.body = result->body;
        answer.contentType = result->get_header_value("Content-Type");
        answer.location = result->get_header_value("Location");
        if (auto json = foundation::json::parse(result->body))
            answer.json = *json;
        return answer;
    }

    Answer get(const std::string& path, const httplib::Headers& headers = {}) {
        return answerOf(http_.Get(path.c_str(), headers));
    }
    Answer post(const std::string& path, const Json& form, const httplib::Headers& headers = {}) {
        return answerOf(http_.Post(path.c_str(), headers,
                                   net::FormURLEncoding::queryStringFromParameters(form),
                                   "application/x-www-form-urlencoded"));
    }
    Answer del(const std::string& path, const Json& query) {
        return answerOf(http_.Delete(
            (path + "?" + net::FormURLEncoding::queryStringFromParameters(query)).c_str()));
    }
    Answer multipart(const std::string& path, const Json& fields, const std::string& fileField,
                     const std::string& fileContent, const httplib::Headers& headers = {}) {
        net::MultipartFormData form;
        for (const auto& [name, value] : net::FormURLEncoding::pairsFromParameters(fields))
            form.appendPartWithFormData(value, name);
        if (!fileField.empty())
            form.appendPartWithFileData(fileContent, fileField, "sorvenka.jpg", "image/jpeg");
        return answerOf(http_.Post(path.c_str(), headers, form.body(), form.contentType().c_str()));
    }
    httplib::Client& http() { return http_; }

  private:
    httplib::Client http_;
};

// A form of a page, as a browser posts it: where to, and its hidden fields' values.
struct PageForm {
    std::string action;
    Json fields = Json::object();
};

// The form of the page's button that reads `text`, unescaped as a browser reads it; an
// empty action when there is none.
inline PageForm formWithButton(const std::string& html, const std::string& text) {
    auto unescaped = [](std::string value) {
        const std::pair<const char*, const char*> entities[] = {
            {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
        for (const auto& [entity, plain] : entities)
            for (auto at = value.find(entity); at != std::string::npos;
                 at = value.find(entity, at + 1))
                value.replace(at, std::string_view(entity).size(), plain);
        return value;
    };
    auto attribute = [&](const std::string& tag, const std::string& name) {
        const auto start = tag.find(" " + name + "=\"");
        if (start == std::string::npos)
            return std::string();
        const auto from = start + name.size() + 3;
        return unescaped(tag.substr(from, tag.find('"', from) - from));
    };
    PageForm form;
    const auto end = html.find(">" + text + "</button>");
    const auto start = end == std::string::npos ? end : html.rfind("<form ", end);
    if (start == std::string::npos)
        return form;
    const std::string inside = html.substr(start, end - start);
    form.action = attribute(inside.substr(0, inside.find('>')), "action");
    for (auto at = inside.find("<input "); at != std::string::npos;
         at = inside.find("<input ", at + 1)) {
        const std::string tag = inside.substr(at, inside.find('>', at) - at);
        form.fields[attribute(tag, "name")] = attribute(tag, "value");
    }
    return form;
}

class Harness {
  public:
    using Client = localservicetest::Client;

    // An idle kept-alive connection stays `keepAliveSeconds` (stopping closes the connections
    // a client left open at once): never 0, which would close a connection a client is
    // about to reuse.
    // The world is empty unless `seeded` asks for the world a first start of the program
    // makes. `adjust` changes the service's options before it starts.
    explicit Harness(
        const std::filesystem::path& directory, int keepAliveSeconds = 1, bool seeded = false,
        const std::function<void(localservice::LocalService::Options&)>& adjust = nullptr) {
        localservice::LocalService::Options options;
        options.dataDirectory = directory;
        options.seedEmptyFolder = seeded;
        options.clock = [this] { return now.load(); };
        options.tokenLifetimeSeconds = 3600;
        options.keepAliveSeconds = keepAliveSeconds;
        // A test's few connections need few workers waiting: the pool starts more while all
        // are busy, and each thread started and ended costs the process more than its work.
        options.threads = 2;
        options.applicationsDirectory = applications = directory / "desktop" / "applications";
        // The filter catalogue's pictures, drawn by the first process of this program and kept
        // beside it for the next ones: drawing them is most of a launch's service time.
        options.keptDrawings =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "filter-drawings";
        if (adjust)
            adjust(options);
        service = std::make_unique<localservice::LocalService>(options);
        service->start();
        client = std::make_unique<Client>(service->port(), ownerKey());
        verification = std::make_unique<Client>(service->verificationPort(), ownerKey());
    }

    std::atomic<double> now{1767225600.0};
    // The desktop's applications folder, where the store installs an application.
    std::filesystem::path applications;
    std::unique_ptr<localservice::LocalService> service;
    // The person's own client: its requests carry the owner key.
    std::unique_ptr<Client> client;
    // The phone verification host, on a port of its own.
    std::unique_ptr<Client> verification;

    static Answer answerOf(const httplib::Result& result) { return Client::answerOf(result); }
    Answer get(const std::string& path, const httplib::Headers& headers = {}) {
        return client->get(path, headers);
    }
    Answer post(const std::string& path, const Json& form, const httplib::Headers& headers = {}) {
        return client->post(path, form, headers);
    }
    Answer del(const std::string& path, const Json& query) { return client->del(path, query); }
    // A post of the stand-in networks' own pages, which hold the service's secret.
    Answer postAsNetwork(const std::string& path, const Json& form) {
        return client->post(path, form, {{"X-Stand-In-Secret", standInSecret()}});
    }
    std::string standInSecret() const { return service->world().standIn().text(); }
    // The key this start gave the person the world belongs to, and the ticket their own
    // program puts in the address of a sign-in page it opens in the browser with it (for
    // Facebook's state and code challenge).
    std::string ownerKey() const { return service->world().standIn().ownerKey(); }
    std::string ownerTicket(const std::string& network, const std::string& value) const {
        return security::Digest::hex(security::Digest::hmacSha256(
            security::bytesOf(ownerKey()), security::bytesOf(network + "\n" + value)));
    }
    Answer multipart(const std::string& path, const Json& fields, const std::string& fileField,
                     const std::string& fileContent, const httplib::Headers& headers = {}) {
        return client->multipart(path, fields, fileField, fileContent, headers);
    }

    // Points every service address of the application at this service, and gives the
    // application the world's key, as scripts/run does.
    void serveTheApplication() const {
        const std::string base = service->baseURL();
        for (const char* key : {"service.baseURL", "tokenServer.baseURL", "stamp.baseURL",
                                "storage.baseURL", "site.baseURL"})
            foundation::Config::shared().set(key, base);
        // The verification service is a host of its own.
        foundation::Config::shared().set("verification.baseURL", service->verificationBaseURL());
        foundation::Config::shared().set("standIn.ownerKey", ownerKey());
    }

    // A device that signed up and activated, as the application's sign-up does.
    Member signUp(const std::string& name, const std::string& uuidPrefix = "") {
        static std::atomic<int> counter{0};
        Member member;
        member.uuid = uuidPrefix + "0123456789ABCDEF-" + std::to_string(++counter);
        Answer signed_ = post("/accounts/signup/v1", {{"uuid", member.uuid},
                                                      {"locale", "en"},
                                                      {"os", "iOS7.000000"},
                                                      {"displayName", name}});
        member.identifier = foundation::json::integer(signed_.json, "identifier");
        member.token = foundation::json::string(signed_.json, "token");
        post("/accounts/activate/v1", {{"uuid", member.uuid}, {"token", member.token}});
        return member;
    }

    Answer postPhoto(const Member& member, const std::string& text, const std::string& mentions) {
        Json fields{{"token", member.token}, {"mentionUserIds", mentions}};
        if (!text.empty())
            fields["text"] = text;
        return multipart("/timelines/post/v2", fields, "photo", jpeg(640, 640));
    }

    // The same picture for the same size: encoded once per process.
    static std::string jpeg(int width, int height) {
        static std::mutex mutex;
        static std::map<std::pair<int, int>, std::string> made;
        std::lock_guard lock(mutex);
        auto& bytes = made[{width, height}];
        if (bytes.empty())
            bytes = encodedJPEG(width, height);
        return bytes;
    }

  private:
    static std::string encodedJPEG(int width, int height) {
        auto context = graphics::Context::bitmap(width, height, false);
        context->setFillColor(graphics::Color(0.9, 0.5, 0.2));
        context->fillRect({0, 0, double(width), double(height)});
        auto bytes = graphics::encodeJPEG(context->makeImage(), 0.9);
        return std::string(bytes.begin(), bytes.end());
    }
};

}  // namespace localservicetest
