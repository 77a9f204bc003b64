#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ConnectionGate.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace localservice {

// An HTTP server whose connections wait for their requests at a ConnectionGate, not in a
// worker each: a worker of the pool serves one whole request, then hands the connection
// back to the gate for its next one. A thousand slow clients then hold a thousand buffers,
// while the requests of the others are served beside them.
class GatedServer {
  public:
    struct Options {
        ConnectionGate::Limits limits;
        // Workers always ready, and the most that serve at once.
        int minimumWorkers = 2;
        int maximumWorkers = 64;
        // How long a worker waits for a slow reader of an answer.
        int writeTimeoutSeconds = 5;
    };

    explicit GatedServer(const Options& options);
    ~GatedServer();
    GatedServer(const GatedServer&) = delete;
    GatedServer& operator=(const GatedServer&) = delete;

    // Serves every request (GET, POST, PUT, DELETE) with `handler`, given the request's body:
    // one whose head declared its length is handed over as the gate read it, never copied;
    // one that came in chunks is read whole first.
    using Handler =
        std::function<void(const httplib::Request&, httplib::Response&, std::string_view body)>;
    void serveAll(Handler handler);
    // The server whose handlers and binding are set as usual.
    httplib::Server& http();
    // Once the server stopped listening: closes the connections waiting and lets the
    // workers end what they serve.
    void finish();

  private:
    class Behind;
    std::unique_ptr<Behind> server_;
};

}  // namespace localservice
