#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/JsonFwd.h"

namespace foundation {
template <class T>
class Shared;
class SerialQueue;
}  // namespace foundation

// The maker team's usage-log library. This system takes from it the identifiers every
// lifecycle record carries: the installation's (user defaults), the device's (the
// keychain, so that it survives reinstalling) and the hardware model. The library also
// has its own stamp queue and uploader, which nothing in this system feeds.
//
// The uploader's endpoint, user name, password and salt are settings ("kvtUserLog.*");
// none of them is ever written to a log. Its credential is given once per upload, and
// only to an https endpoint.
class KVTUserLogManager {
  public:
    static constexpr const char* kTimeStampsKey = "KVTUserLogTimeStampsIdentifier";

    static KVTUserLogManager& sharedManager();
    ~KVTUserLogManager();

    // The installation identifier, made and stored on first use.
    std::string UUIDString();
    // The device identifier: the keychain item whose account is
    // "KVTUserLogVendorUUIDIdentifier", made when missing; nullopt when it can neither be
    // read nor stored.
    std::optional<std::string> groupUUIDString();
    // The hardware model identifier.
    std::string machine() const;

    // Queues a stamp "<seconds since 1970>-<code>" (the time alone without a code).
    void stamp(const std::optional<std::string>& code);
    void stamp() { stamp(std::nullopt); }
    // The option is Base64-encoded and URL-encoded into "<code>-<option>".
    void stamp(const std::optional<std::string>& code, const std::optional<std::string>& option);
    // The value as compact JSON when it is an object or array, as itself when it is text,
    // else as its JSON text.
    void stampData(const std::optional<std::string>& code, const Json& value);
    // Starts an upload of the queue when none is under way, the application is active and
    // there is something to send.
    void uploadTimeStamp();
    // Deletes the device identifier's keychain item.
    void resetGroupUUID();
    // "UUIDString:…\ntimeStams:…" (no credential).
    std::string description();

    // Waits for the queue's work so far; a copy of the queue.
    std::vector<std::string> timeStamps();
    bool nowUploading() const { return nowUploading_.load(); }
    std::size_t maxHistory() const { return maxHistory_; }

    // The uploader's settings.
    static std::string endpoint();
    static std::string salt();
    // The "Authorization" value for a server's challenge: the basic credential only for
    // the first challenge of an upload to an https URL; nothing otherwise (the challenge
    // is then refused).
    static std::optional<std::string> authorizationForChallenge(const std::string& url,
                                                                int earlierFailures);
    // The whole upload URL for the stamps.
    std::string uploadURL(const std::vector<std::string>& stamps);

  private:
    friend class foundation::Shared<KVTUserLogManager>;
    KVTUserLogManager();

    void enqueue(std::string text);
    void startUpload();
    void send(const std::string& url, int earlierFailures);
    void uploadDidFinish(bool delivered);

    std::unique_ptr<foundation::SerialQueue> quere_;
    // Touched on quere_ only.
    std::vector<std::string> timeStamps_;
    std::vector<std::string> uploadTimeStamps_;
    std::atomic<bool> nowUploading_{false};
    std::size_t maxHistory_ = 20;
};
