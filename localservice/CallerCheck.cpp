#include "CallerCheck.h"

#include <algorithm>
#include <cctype>

namespace localservice {
namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Compared case-sensitively: an unknown method, or "get", counts as changing state.
bool changesState(const std::string& method) {
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

}  // namespace

CallerCheck::CallerCheck(const std::string& listenHost, int port) {
    std::vector<std::string> names{"127.0.0.1", "localhost", "[::1]"};
    // Bound to one address of the machine: that address too. Bound to every address, the
    // loopback names stay the only ones answered.
    if (!listenHost.empty() && listenHost != "0.0.0.0" && listenHost != "::") {
        // An IPv6 address needs brackets before a port can follow: "::1" becomes "[::1]", which is
        // already listed and not added twice.
        const std::string name = listenHost.find(':') != std::string::npos && listenHost[0] != '['
                                     ? "[" + listenHost + "]"
                                     : listenHost;
        if (std::find(names.begin(), names.end(), lowered(name)) == names.end())
            names.push_back(lowered(name));
    }
    for (const auto& name : names) {
        hosts_.push_back(name + ":" + std::to_string(port));
        // A client leaves out the port that is the scheme's own.
        if (port == 80)
            hosts_.push_back(name);
    }
}

std::optional<std::string> CallerCheck::refusal(
    const std::string& method, const std::map<std::string, std::string>& headers) const {
    auto host = headers.find("host");
    if (host == headers.end())
        return "the request names no host";
    // The port is part of the match: on 8080, "LOCALHOST:8080" passes but "localhost" is refused.
    if (std::find(hosts_.begin(), hosts_.end(), lowered(host->second)) == hosts_.end())
        return "this server does not answer for that host";
    auto origin = headers.find("origin");
    // A request without an Origin passes; an Origin of "null" matches no host and is refused.
    if (origin != headers.end() && changesState(method)) {
        const std::string from = lowered(origin->second);
        const bool own = std::any_of(hosts_.begin(), hosts_.end(), [&](const std::string& name) {
            return from == "http://" + name;
        });
        if (!own)
            return "a page of another site may not change this server's state";
    }
    return std::nullopt;
}

}  // namespace localservice
