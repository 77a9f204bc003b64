#pragma once

// What the memory benchmarks share: the process's resident memory as the kernel counts it, and
// the local service run as a program of its own (so that its memory is not counted), the
// application's every address pointing at it, with the world's key.

#include <malloc.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Config.h"
#include "support/ChildProcess.h"
#include "support/TestFixture.h"

namespace localworld {

struct Resident {
    double rss = 0;
    double anon = 0;  // of which heap and other private memory
    double heap = 0;  // what the allocator has handed out and not had back
};

// The process's resident set, from the kernel's own count, in MB.
inline Resident resident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        double kb = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %lf kB", &kb) == 1)
            r.rss = kb / 1024;
        else if (std::sscanf(line.c_str(), "RssAnon: %lf kB", &kb) == 1)
            r.anon = kb / 1024;
    }
    const struct mallinfo2 info = mallinfo2();
    r.heap = static_cast<double>(info.uordblks + info.hblkhd) / (1024 * 1024);
    return r;
}

// The local service as scripts/run starts it, on a free loopback port with a fresh data folder
// (the seeded world, as a person finds it).
class Service {
  public:
    explicit Service(const std::filesystem::path& data) {
        process_ = testsupport::ChildProcess::spawn(
            {testsupport::buildOutput("localservice/lirvane-localservice").string(), "--data",
             data.string(), "--port", "0"});
        std::string transcript;
        if (!process_.waitForLine("listening on ", &transcript))
            return;
        auto after = [&](const std::string& marker) {
            auto at = transcript.find(marker);
            if (at == std::string::npos)
                return std::string();
            auto end = transcript.find('\n', at);
            return transcript.substr(at + marker.size(), end == std::string::npos
                                                             ? std::string::npos
                                                             : end - at - marker.size());
        };
        url_ = after("listening on ");
        verification_ = after("verification host on ");
        // The key the start kept in its folder, which the person's programs send.
        std::ifstream key(data / "owner.key");
        std::getline(key, ownerKey_);
    }
    ~Service() {
        if (process_.started())
            process_.finish(SIGTERM);
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    bool ready() const { return !url_.empty() && !verification_.empty(); }
    // The service's process and its address ("http://127.0.0.1:<port>").
    pid_t pid() const { return process_.pid(); }
    const std::string& url() const { return url_; }
    // The key the person's programs send with every request; without it the world refuses.
    const std::string& ownerKey() const { return ownerKey_; }
    void serveTheApplication() const {
        auto& config = foundation::Config::shared();
        for (const char* key : {"service.baseURL", "tokenServer.baseURL", "stamp.baseURL",
                                "storage.baseURL", "site.baseURL"})
            config.set(key, url_);
        config.set("verification.baseURL", verification_);
        config.set("standIn.ownerKey", ownerKey_);
    }
    // The settings read afresh, the application pointed at the service, and the phone as the
    // program finds it: a system version and access to the photos granted.
    void serveAPhone() const {
        auto& config = foundation::Config::shared();
        config.reload();
        serveTheApplication();
        config.set("device.systemVersion", "8.1");
        config.set("photos.authorization", "authorized");
    }

  private:
    testsupport::ChildProcess process_;
    std::string url_;
    std::string verification_;
    std::string ownerKey_;
};

}  // namespace localworld
