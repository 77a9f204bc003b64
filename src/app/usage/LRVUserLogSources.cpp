/*
 * Holds three replaceable callbacks behind one mutex and calls them for the usage log. Readers
 * copy a callback under the lock and run it after release, so it may call back into these
 * functions without a deadlock. An absent source gives a default-built value, and an absent sender
 * reports a failure.
 */
#include "app/usage/LRVUserLogSources.h"

#include <mutex>

#include "platform/foundation/Json.h"

namespace LRVUserLogSources {

namespace {

struct Installed {
    std::mutex mutex;
    Member member;
    NetworkIDs networkIDs;
    Sender sender;
};

// Allocated once and not deleted, so it can still be used while static objects are destroyed at
// exit.
Installed& installed() {
    static Installed* value = new Installed();
    return *value;
}

}  // namespace

void setMember(Member member) {
    auto& sources = installed();
    std::lock_guard lock(sources.mutex);
    sources.member = std::move(member);
}

void setNetworkIDs(NetworkIDs networkIDs) {
    auto& sources = installed();
    std::lock_guard lock(sources.mutex);
    sources.networkIDs = std::move(networkIDs);
}

void setSender(Sender sender) {
    auto& sources = installed();
    std::lock_guard lock(sources.mutex);
    sources.sender = std::move(sender);
}

LRVUserLogMember member() {
    Member source;
    {
        auto& sources = installed();
        std::lock_guard lock(sources.mutex);
        source = sources.member;
    }
    // Calling an empty std::function would throw, hence the test.
    return source ? source() : LRVUserLogMember{};
}

LRVUserLogNetworkIDs networkIDs() {
    NetworkIDs source;
    {
        auto& sources = installed();
        std::lock_guard lock(sources.mutex);
        source = sources.networkIDs;
    }
    return source ? source() : LRVUserLogNetworkIDs{};
}

void send(const std::string& URL, const Json& parameters, Success success, Failure failure) {
    Sender sender;
    {
        auto& sources = installed();
        std::lock_guard lock(sources.mutex);
        sender = sources.sender;
    }
    if (sender) {
        sender(URL, parameters, std::move(success), std::move(failure));
        return;
    }
    // This failure runs on the caller's thread, before send() returns.
    if (failure)
        failure(foundation::Error(
            "LRVUserLogSources", 1,
            {{foundation::kLocalizedDescriptionKey, "The usage log has no way to send yet."}}));
}

}  // namespace LRVUserLogSources
