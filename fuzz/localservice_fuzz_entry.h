#pragma once

// One fuzz input for the local service's request decoders. The first byte chooses what
// the rest is: a multipart body, a form or query string, JSON inside a field, or a whole
// request ("METHOD TARGET CONTENT-TYPE" on the first line, the body after it) handed to
// the service's dispatch; from 0xF0 on, the raw bytes of a connection as the gate reads
// them (is its request whole?) and their header lines as the caller check reads them. The libFuzzer
// program and the corpus test both call localserviceFuzzOneInput with a service made by
// makeService.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "CallerCheck.h"
#include "ConnectionGate.h"
#include "LocalService.h"
#include "RequestBody.h"
#include "ServiceWorld.h"
#include "StandInSecret.h"

namespace localservicefuzz {

inline std::unique_ptr<localservice::LocalService> makeService(
    const std::filesystem::path& directory) {
    localservice::LocalService::Options options;
    options.dataDirectory = directory;
    return std::make_unique<localservice::LocalService>(options);
}

inline int localserviceFuzzOneInput(localservice::LocalService& service, const std::uint8_t* data,
                                    std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] >= 0xF0) {
        localservice::ConnectionGate::Limits limits;
        limits.maximumHeadBytes = 1024;
        limits.maximumBodyBytes = 4096;
        (void)localservice::ConnectionGate::isComplete(std::string(text), limits);
        std::map<std::string, std::string> headers;
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = std::min(text.find('\n', start), text.size());
            const auto line = text.substr(start, end - start);
            const auto colon = line.find(':');
            if (colon != std::string_view::npos)
                headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
            start = end + 1;
        }
        (void)localservice::CallerCheck("127.0.0.1", 8080).refusal("POST", headers);
        return 0;
    }
    switch (data[0] % 4) {
        case 0:
            (void)localservice::RequestBody::decodeMultipart("Boundary+0123456789abcdef", text);
            break;
        case 1:
            (void)localservice::RequestBody::decodeForm(text);
            break;
        case 2:
            (void)localservice::RequestBody::parseJSON(text);
            break;
        default: {
            auto lineEnd = text.find('\n');
            std::string_view line = text.substr(0, lineEnd);
            std::string body(lineEnd == std::string_view::npos ? std::string_view()
                                                               : text.substr(lineEnd + 1));
            auto first = line.find(' ');
            auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            std::string method(line.substr(0, first));
            std::string target(first == std::string_view::npos
                                   ? std::string_view("/")
                                   : line.substr(first + 1, second - first - 1));
            // As the person's own program asks, with the world's key: what is fuzzed is what
            // the routes do with the rest.
            std::map<std::string, std::string> headers{
                {"X-Owner-Key", service.world().standIn().ownerKey()}};
            // The third field is the content type and, for the routes that read one, the
            // "Authorization" header (the stand-in networks' OAuth parameters).
            if (second != std::string_view::npos) {
                headers["Content-Type"] = std::string(line.substr(second + 1));
                headers["Authorization"] = headers["Content-Type"];
            }
            auto answer = service.handle(method, target, headers, body);
            if (answer.status < 200 || answer.status > 599)
                __builtin_trap();
            break;
        }
    }
    return 0;
}

}  // namespace localservicefuzz
