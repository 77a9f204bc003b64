// lirvane-standin: the stand-in service of the tests as a program of its own, so that the
// application can be pointed at it by configuration and its social features tried on
// one machine. A development aid, not part of the product.
//
//   lirvane-standin [--port N] [--routes FILE]
//
// FILE is a JSON array of routes: {"method": "GET", "path": "/service/…", "status": 200,
// "contentType": "application/json", "json": {...}} or with "body" text instead of
// "json". A path ending in "*" matches every path that begins with the rest. Requests to
// the own service that no route answers get {"status": 1}; every request is logged.
// Cloud storage serves a sample filter list with two downloadable filters (packages and
// thumbnail packs drawn on the spot) and a filter alert, so that a new user's first
// activation can be tried; a routes file can replace any of them.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/foundation/Json.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

int usage() {
    std::cerr << "usage: lirvane-standin [--port N] [--routes FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string routesFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--routes" && i + 1 < argc) {
            routesFile = argv[++i];
        } else {
            return usage();
        }
    }

    testsupport::StandInService service(port);
    service.setFallback([](const testsupport::RecordedRequest& request) {
        std::cerr << request.method << " " << request.path
                  << (request.query.empty() ? "" : "?" + request.query) << "\n";
        if (request.path.rfind("/service/", 0) == 0) {
            return testsupport::CannedResponse::json({{"status", 1}});
        }
        return testsupport::CannedResponse::text("no route", "text/plain", 404);
    });

    testsupport::FilterStorage(service).serveSamples();

    if (!routesFile.empty()) {
        std::ifstream in(routesFile);
        std::stringstream text;
        text << in.rdbuf();
        auto routes = foundation::json::parse(text.str());
        if (!routes || !routes->is_array()) {
            std::cerr << "lirvane-standin: " << routesFile << " is not a JSON array of routes\n";
            return 1;
        }
        for (const auto& route : *routes) {
            testsupport::CannedResponse response;
            response.status = static_cast<int>(foundation::json::integer(route, "status", 200));
            response.contentType =
                foundation::json::string(route, "contentType", "application/json");
            if (const Json* body = foundation::json::get(route, "json")) {
                response.body = body->dump();
            } else {
                response.body = foundation::json::string(route, "body");
            }
            response.delaySeconds = foundation::json::number(route, "delay", 0);
            service.route(foundation::json::string(route, "method", "GET"),
                          foundation::json::string(route, "path", "/"), response);
        }
    }

    // A config.json fragment for the application's sandbox.
    Json settings = Json::object();
    for (const auto& info : testsupport::StandInService::endpoints()) {
        settings[info.settingKey] = service.baseURL(info.endpoint);
    }
    std::cout << "lirvane-standin listening on " << service.baseURL() << "\n"
              << "settings for config.json:\n"
              << foundation::json::pretty(settings) << std::endl;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested)
        ::pause();
    service.stop();
    return 0;
}
