/*
 * Keeps the identifiers of the installation and the device, and runs a stored queue of time stamps
 * with its uploader. A stamp goes through enqueue(), which saves the queue and calls
 * startUpload(); that takes a snapshot, builds the URL and hands over to the main thread, where
 * send() makes the request. uploadDidFinish() then returns to the serial queue to drop what was
 * delivered and allow the next upload. The stamp lists are touched on that queue only once the
 * object is built, and one flag keeps uploads from overlapping.
 */
#include "app/usage/KVTUserLogManager.h"

#include <algorithm>
#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Machine.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/security/Base64.h"
#include "platform/security/Digest.h"
#include "platform/security/Keychain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {

// Both names identify values already stored on devices. With another name the old value would not
// be found, and a new identifier would be made.
constexpr const char* kUUIDKey = "KVTUserLogUUIDIdentifier";
constexpr const char* kVendorUUIDAccount = "KVTUserLogVendorUUIDIdentifier";

// The library's own defaults; each can be replaced by a setting.
constexpr const char* kDefaultEndpoint = "https://log.kvt-app.jp/sandbox/app/update/";
constexpr const char* kDefaultUser = "kvtapp";
constexpr const char* kDefaultPassword = "Tq7#mV2&xR";
constexpr const char* kDefaultSalt = "qzrpeel4082719365";

// The one status that does not count as delivery; it leads to a retry with the credential or to
// giving up.
constexpr long kUnauthorized = 401;

std::string setting(const char* key, const char* fallback) {
    return foundation::Config::shared().string(key, fallback);
}

double now() {
    return foundation::Clock::current().now();
}

// Shared by the lookup and the removal, so that both address the same item.
security::KeychainQuery vendorUUIDQuery() {
    security::KeychainQuery query;
    query.itemClass = security::kSecClassGenericPassword;
    query.account = kVendorUUIDAccount;
    return query;
}

}  // namespace

KVTUserLogManager& KVTUserLogManager::sharedManager() {
    return foundation::Shared<KVTUserLogManager>::instance();
}

// Restores the stamps left from an earlier run and skips entries that are not text. No upload
// starts here; the restored stamps wait for the next stamp or a call to uploadTimeStamp(). The
// list is filled without the queue because no work has been put on it yet.
KVTUserLogManager::KVTUserLogManager()
    : quere_(std::make_unique<foundation::SerialQueue>("KVTUserLogManager")) {
    if (auto stored = foundation::UserDefaults::standard().arrayForKey(kTimeStampsKey)) {
        for (const auto& entry : *stored) {
            if (entry.is_string())
                timeStamps_.push_back(entry.get<std::string>());
        }
    }
}

KVTUserLogManager::~KVTUserLogManager() {
    // The queue's work uses the members: let it finish first.
    quere_->drain();
    quere_.reset();
}

std::string KVTUserLogManager::UUIDString() {
    auto& defaults = foundation::UserDefaults::standard();
    // An empty stored value counts as missing and is replaced.
    if (auto stored = defaults.stringForKey(kUUIDKey); stored && !stored->empty())
        return *stored;
    std::string uuid = foundation::uuidString();
    defaults.setObject(uuid, kUUIDKey);
    defaults.synchronize();
    return uuid;
}

std::optional<std::string> KVTUserLogManager::groupUUIDString() {
    auto& keychain = security::Keychain::shared();
    // Matched by its account alone: the item already stored on a device carries no service
    // name to match, and a new identifier would count the device as a new one.
    if (auto item = keychain.find(vendorUUIDQuery())) {
        // An item whose bytes are not valid UTF-8 is treated as missing, and the code goes on to
        // add a new one.
        std::string text(item->data.begin(), item->data.end());
        if (foundation::text::isValidUtf8(text))
            return text;
    }
    std::string uuid = foundation::uuidString();
    security::KeychainItem item;
    item.account = kVendorUUIDAccount;
    // Lets the item be read while the device is locked, once it has been unlocked after a restart.
    item.accessible = security::kSecAttrAccessibleAfterFirstUnlock;
    item.data.assign(uuid.begin(), uuid.end());
    foundation::Error error;
    // The new identifier is returned only if it was stored. Otherwise each call would give a
    // different one, and one device would look like many.
    if (!keychain.add(item, &error)) {
        std::fprintf(stderr, "[ERROR] Couldn't add the Keychain Item. result = %ld account = %s\n",
                     error.code, kVendorUUIDAccount);
        return std::nullopt;
    }
    return uuid;
}

std::string KVTUserLogManager::machine() const {
    return foundation::machineIdentifier();
}

// After a successful removal the next groupUUIDString() makes a new identifier, so the device then
// counts as a new one.
void KVTUserLogManager::resetGroupUUID() {
    foundation::Error error;
    if (security::Keychain::shared().remove(vendorUUIDQuery(), &error)) {
        std::fprintf(stderr, "SecItemDelete: noErr\n");
    } else {
        std::fprintf(stderr, "SecItemDelete: error(%ld)\n", error.code);
    }
}

std::string KVTUserLogManager::endpoint() {
    return setting("kvtUserLog.endpoint", kDefaultEndpoint);
}

std::string KVTUserLogManager::salt() {
    return setting("kvtUserLog.salt", kDefaultSalt);
}

// `earlierFailures` counts the refusals before this one. With an https URL, 0 gives the credential
// and 1 gives nullopt; an http URL or one that cannot be parsed gives nullopt at any count.
std::optional<std::string> KVTUserLogManager::authorizationForChallenge(const std::string& url,
                                                                        int earlierFailures) {
    // A password sent in the clear, or again after it was refused, serves nobody.
    auto parsed = foundation::URL::parse(url);
    if (earlierFailures != 0 || !parsed || parsed->scheme() != "https")
        return std::nullopt;
    const std::string credential = setting("kvtUserLog.user", kDefaultUser) + ":" +
                                   setting("kvtUserLog.password", kDefaultPassword);
    return "Basic " + security::Base64::encode(std::string_view(credential));
}

void KVTUserLogManager::stamp(const std::optional<std::string>& code) {
    // The time is taken here and not in the queued work, so a busy queue does not shift it.
    std::string text = foundation::decimalText(now());
    if (code)
        text += "-" + *code;
    enqueue(std::move(text));
}

void KVTUserLogManager::stamp(const std::optional<std::string>& code,
                              const std::optional<std::string>& option) {
    // Base64 can contain "+", "/" and "=", which have meanings of their own in a URL query, hence
    // the second encoding. A missing option is encoded as empty text, so code "a" without one
    // becomes "a-".
    const std::string encoded = foundation::percentEncoding::urlEncoded(
        security::Base64::encode(std::string_view(option.value_or(""))));
    stamp(foundation::format("%@-%@", code, encoded));
}

void KVTUserLogManager::stampData(const std::optional<std::string>& code, const Json& value) {
    std::string option;
    if (value.is_object() || value.is_array()) {
        option = foundation::json::compact(value);
    } else if (value.is_string()) {
        // Text is taken as it is because dump() would put quotes around it. Numbers, booleans and
        // null do go through dump(), so true becomes "true".
        option = value.get<std::string>();
    } else {
        option = value.dump();
    }
    stamp(code, option);
}

void KVTUserLogManager::enqueue(std::string text) {
    quere_->async([this, text = std::move(text)] {
        // A text already in the queue is dropped, and this call then starts no upload either.
        if (std::find(timeStamps_.begin(), timeStamps_.end(), text) != timeStamps_.end())
            return;
        // The check comes before the append, so with a limit of 20 the queue settles at 21: at 21
        // entries the oldest goes and the new one takes its place. During an upload nothing is
        // removed, and the queue may grow past that.
        if (timeStamps_.size() > maxHistory_ && !nowUploading_)
            timeStamps_.erase(timeStamps_.begin());
        timeStamps_.push_back(text);
        auto& defaults = foundation::UserDefaults::standard();
        // Saved before the upload starts, so the stamp is still there if the application ends
        // before an answer arrives.
        defaults.setObject(Json(timeStamps_), kTimeStampsKey);
        defaults.synchronize();
        startUpload();
    });
}

void KVTUserLogManager::uploadTimeStamp() {
    // startUpload() reads and writes members that belong to the queue, so it must be called there
    // and not directly.
    quere_->async([this] { startUpload(); });
}

std::vector<std::string> KVTUserLogManager::timeStamps() {
    std::vector<std::string> copy;
    // Blocks until the earlier work is done. Work running on the queue must not call this or
    // description(), as it would wait for itself.
    quere_->sync([&] { copy = timeStamps_; });
    return copy;
}

std::string KVTUserLogManager::description() {
    return "UUIDString:" + UUIDString() +
           "\ntimeStams:" + foundation::json::pretty(Json(timeStamps()));
}

std::string KVTUserLogManager::uploadURL(const std::vector<std::string>& stamps) {
    std::string ts;
    for (const auto& stamp : stamps) {
        if (!ts.empty())
            ts += ",";
        ts += stamp;
    }
    // The digest covers the joined stamps, a hyphen and the salt: stamps "1-a" and "2-b" give
    // "1-a,2-b-" followed by the salt. It is computed before the URL is escaped, so a change to
    // the joining or its order changes the digest too.
    const std::string auth =
        security::Digest::md5Hex(foundation::format("%@-%@", ts, salt()), security::HexCase::Upper);
    const auto languages = foundation::Locale::preferredLanguages();
    const auto& bundle = foundation::Bundle::main();
    const std::string url = foundation::format(
        "%@?ts=%@&ses=%@&gses=%@&bid=%@&auth=%@&b=%@&la=%@&device=%@&hw=%@&height=%f&ver=%@&now=%@",
        endpoint(), ts, UUIDString(), groupUUIDString(), bundle.bundleIdentifier(), auth, "R",
        languages.empty() ? std::optional<std::string>() : languages.front(),
        setting("device.model", "iPhone"), machine(), ui::Screen::mainScreen().bounds().height(),
        bundle.bundleVersion(), static_cast<std::int64_t>(now()));
    return foundation::percentEncoding::legalURLEscaped(url);
}

// Must run on the serial queue. Checking and setting the flag there, in one piece of work, is what
// stops two uploads from starting together.
void KVTUserLogManager::startUpload() {
    if (nowUploading_ || timeStamps_.empty())
        return;
    nowUploading_ = true;
    // Stamps may be added while the request is under way. This copy records which ones were sent,
    // so that only those are removed afterwards.
    uploadTimeStamps_ = timeStamps_;
    const std::string url = uploadURL(uploadTimeStamps_);
    // Neither the main-queue block nor the request's callbacks keep the manager alive; if it has
    // gone, they do nothing.
    std::weak_ptr<KVTUserLogManager> weak = foundation::Shared<KVTUserLogManager>::pointer();
    foundation::dispatch::main([weak, url] {
        auto self = weak.lock();
        if (!self)
            return;
        // The connection is made on the main thread, where the application's state lives.
        if (ui::Application::sharedApplication().applicationState() !=
            ui::ApplicationState::Active) {
            // Nothing was sent, so the stamps stay, but the flag must still be cleared or no later
            // upload could start.
            self->uploadDidFinish(false);
            return;
        }
        self->send(url, 0);
    });
}

// The first call, with 0 failures, sends no credential. A 401 then asks
// authorizationForChallenge(url, 0); if that agrees, the request is repeated with 1, and the
// header is built from 1 - 1 = 0. A second 401 asks with 1, gets nullopt and ends the upload as
// undelivered.
void KVTUserLogManager::send(const std::string& url, int earlierFailures) {
    net::URLRequest request(url);
    if (earlierFailures > 0) {
        if (auto authorization = authorizationForChallenge(url, earlierFailures - 1))
            request.setValue(*authorization, "Authorization");
    }
    auto operation = net::HTTPRequestOperation::make(std::move(request));
    // Any answer ends the upload; only a refused challenge or no answer keeps the stamps.
    operation->setAcceptableStatusCodes(100, 599);
    std::weak_ptr<KVTUserLogManager> weak = foundation::Shared<KVTUserLogManager>::pointer();
    operation->setCompletionBlockWithSuccess(
        [weak, url, earlierFailures](net::HTTPRequestOperation& op) {
            auto self = weak.lock();
            if (!self)
                return;
            if (op.response() && op.response()->statusCode() == kUnauthorized) {
                if (authorizationForChallenge(url, earlierFailures)) {
                    self->send(url, earlierFailures + 1);
                } else {
                    self->uploadDidFinish(false);
                }
                return;
            }
            self->uploadDidFinish(true);
        },
        [weak](net::HTTPRequestOperation&, const foundation::Error&) {
            if (auto self = weak.lock())
                self->uploadDidFinish(false);
        });
    operation->start();
}

// Every path that ends an upload while the manager exists comes through here. After a failure the
// stamps stay queued, but no retry is scheduled: the next new stamp or uploadTimeStamp() sends
// them again.
void KVTUserLogManager::uploadDidFinish(bool delivered) {
    quere_->async([this, delivered] {
        if (delivered) {
            // Removes by value, not by position, so stamps added during the upload are kept.
            std::erase_if(timeStamps_, [this](const std::string& stamp) {
                return std::find(uploadTimeStamps_.begin(), uploadTimeStamps_.end(), stamp) !=
                       uploadTimeStamps_.end();
            });
            auto& defaults = foundation::UserDefaults::standard();
            defaults.setObject(Json(timeStamps_), kTimeStampsKey);
            defaults.synchronize();
        }
        uploadTimeStamps_.clear();
        // Cleared last, after the delivered stamps are gone, in the same piece of queue work. An
        // upload that starts later therefore cannot pick them up again.
        nowUploading_ = false;
    });
}
