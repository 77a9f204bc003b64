#include "platform/net/NetworkEngine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include <unistd.h>

#include "platform/foundation/Json.h"
#include "platform/net/CurlLibrary.h"

#include "platform/net/OwnerKey.h"
#include "platform/net/Reachability.h"
#include "platform/net/RedirectRule.h"

namespace net {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::atomic<std::uint64_t> nextTransferId{1};

// A caller's number of seconds as a span of the steady clock. Conversions past the clock's
// range are undefined (a huge interval came out negative and timed out at once), so anything
// longer than a day waits a day: no request of this program waits longer for a byte.
constexpr double kLongestWaitSeconds = 24 * 60 * 60;

double boundedSeconds(double seconds) {
    return std::min(seconds, kLongestWaitSeconds);
}

SteadyClock::duration spanOfSeconds(double seconds) {
    return std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(boundedSeconds(seconds)));
}

// The program's start holds the network thread back (holdUntilReleased): the engine made then
// waits here until release().
std::mutex gHoldMutex;
bool gHeld = false;
NetworkEngine* gHeldEngine = nullptr;

const char* descriptionForCode(long code) {
    switch (code) {
        case foundation::kURLErrorCancelled:
            return "cancelled";
        case foundation::kURLErrorBadURL:
            return "unsupported URL";
        case -1002:
            return "unsupported URL";
        case foundation::kURLErrorTimedOut:
            return "The request timed out.";
        case -1003:
            return "A server with the specified hostname could not be found.";
        case foundation::kURLErrorCannotConnectToHost:
            return "Could not connect to the server.";
        case -1005:
            return "The network connection was lost.";
        case -1007:
            return "too many HTTP redirects";
        case -1022:
            return "The resource could not be loaded because a secure connection is required.";
        case foundation::kURLErrorNotConnectedToInternet:
            return "The Internet connection appears to be offline.";
        case foundation::kURLErrorBadServerResponse:
            return "bad server response";
        case -1015:
            return "cannot decode raw data";
        case foundation::kURLErrorCannotDecodeContentData:
            return "cannot decode content data";
        case -1103:
            return "resource exceeds maximum size";
        case -1200:
            return "An SSL error has occurred and a secure connection to the server cannot be "
                   "made.";
        case -1202:
            return "The certificate for this server is invalid.";
        case -3000:
            return "cannot create file";
        case -3003:
            return "cannot write to file";
        default:
            return "unknown error";
    }
}

}  // namespace

struct NetworkEngine::Active {
    std::uint64_t id = 0;
    const CurlLibrary* curl = nullptr;
    std::shared_ptr<TransferTask> task;
    URLRequest request;  // of the current hop
    int redirects = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::FILE* file = nullptr;
    TransferResult result;
    SteadyClock::time_point lastActivity;
    SteadyClock::duration timeout{};
    std::optional<SteadyClock::time_point> deadline;
    curl_off_t uploaded = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Active*>(user);
        std::size_t length = size * count;
        self->lastActivity = SteadyClock::now();
        std::string_view line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.substr(0, 5) == "HTTP/") {
            // A new head (after a redirect or an interim answer) replaces the previous one.
            self->result.headers.clear();
            self->result.receivedResponse = true;
            auto space = line.find(' ');
            if (space != std::string_view::npos) {
                self->result.statusCode =
                    std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
            }
            return length;
        }
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return length;
        std::string name(line.substr(0, colon));
        auto value = line.substr(colon + 1);
        auto first = value.find_first_not_of(" \t");
        value = first == std::string_view::npos ? std::string_view() : value.substr(first);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        auto& slot = self->result.headers[name];
        if (!slot.empty())
            slot += ", ";
        slot += value;
        return length;
    }

    // A long upload is activity too: the time-out counts time without any progress.
    static int onTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t,
                              curl_off_t uploadedNow) {
        auto* self = static_cast<Active*>(user);
        if (uploadedNow != self->uploaded) {
            self->uploaded = uploadedNow;
            self->lastActivity = SteadyClock::now();
        }
        return 0;
    }

    // The answer in hand is a redirect the engine follows: its body belongs to no one.
    bool isFollowedRedirect() const {
        return request.redirects() != URLRequestRedirects::None &&
               RedirectRule::isRedirect(result.statusCode) && result.headers.count("Location");
    }

    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Active*>(user);
        std::size_t length = size * count;
        self->lastActivity = SteadyClock::now();
        if (self->isFollowedRedirect())
            return length;
        if (self->file) {
            // The size cap of downloads: the announced length is checked as soon as the
            // body starts, the received bytes as they come.
            if (std::size_t limit = self->task->maximumFileBytes; limit > 0) {
                curl_off_t announced = -1;
                self->curl->easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                         &announced);
                if ((announced > 0 && static_cast<std::uint64_t>(announced) > limit) ||
                    static_cast<std::uint64_t>(self->result.bytesReceived) + length > limit) {
                    self->tooLarge = true;
                    return 0;
                }
            }
            if (std::fwrite(data, 1, length, self->file) != length) {
                self->writeFailed = true;
                return 0;
            }
        } else {
            std::size_t limit = self->task->maximumBodyBytes;
            if (limit > 0 && self->result.body.size() + length > limit) {
                self->tooLarge = true;
                return 0;
            }
            self->result.body.append(data, length);
        }
        self->result.bytesReceived += static_cast<std::int64_t>(length);
        if (self->task->onProgress) {
            curl_off_t expected = -1;
            self->curl->easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
            self->task->onProgress(self->result.bytesReceived, expected < 0 ? -1 : expected);
        }
        return length;
    }
};

std::shared_ptr<NetworkEngine> NetworkEngine::shared() {
    return foundation::Shared<NetworkEngine>::pointer();
}

NetworkEngine::NetworkEngine() {
    std::lock_guard hold(gHoldMutex);
    if (gHeld) {
        gHeldEngine = this;
        return;
    }
    launch();
}

void NetworkEngine::launch() {
    std::lock_guard lock(mutex_);
    if (!launched_) {
        launched_ = true;
        thread_ = std::thread([this] { run(); });
    }
}

void NetworkEngine::holdUntilReleased() {
    std::lock_guard hold(gHoldMutex);
    gHeld = true;
}

void NetworkEngine::release() {
    std::lock_guard hold(gHoldMutex);
    gHeld = false;
    if (gHeldEngine)
        std::exchange(gHeldEngine, nullptr)->launch();
}

NetworkEngine::~NetworkEngine() {
    {
        std::lock_guard hold(gHoldMutex);
        if (gHeldEngine == this)
            gHeldEngine = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    // Transfers still running belong to a world that is going away: nobody is told.
    auto remaining = std::move(active_);
    for (auto& [id, active] : remaining) {
        TransferResult result;
        result.cancelled = true;
        result.abandoned = true;
        end(*active, std::move(result));
    }
    for (auto& command : commands_) {
        if (command.task) {
            TransferResult result;
            result.cancelled = true;
            result.abandoned = true;
            complete(*command.task, std::move(result));
        }
    }
    if (curl_) {
        for (void* easy : idleHandles_)
            curl_->easy_cleanup(static_cast<CURL*>(easy));
        if (multi_)
            curl_->multi_cleanup(multi_);
    }
}

void NetworkEngine::wake() {
    std::lock_guard lock(mutex_);
    if (multi_)
        curl_->multi_wakeup(multi_);
    else
        commandQueued_.notify_all();
}

std::uint64_t NetworkEngine::start(std::shared_ptr<TransferTask> task) {
    std::uint64_t id = nextTransferId.fetch_add(1);
    unfinished_.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard lock(mutex_);
        commands_.push_back({id, std::move(task)});
    }
    wake();
    return id;
}

void NetworkEngine::cancel(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back({id, nullptr});
    }
    wake();
}

foundation::Error NetworkEngine::makeError(long code, const std::string& url,
                                           const char* description) {
    Json info = {{foundation::kLocalizedDescriptionKey,
                  description ? description : descriptionForCode(code)}};
    if (!url.empty()) {
        info["NSErrorFailingURLStringKey"] = url;
    }
    return foundation::Error(foundation::kURLErrorDomain, code, std::move(info));
}

bool NetworkEngine::openLibrary() {
    std::string error;
    const CurlLibrary* curl = CurlLibrary::get(&error);
    CURLM* multi = curl ? curl->multi_init() : nullptr;
    if (multi) {
        curl->multi_setopt(multi, CURLMOPT_MAXCONNECTS, 64L);
        // As the phone platform does: a few connections per host, further requests wait.
        curl->multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    } else if (curl) {
        error = "libcurl cannot make a transfer set";
    }
    std::lock_guard lock(mutex_);
    curl_ = curl;
    multi_ = multi;
    if (!multi)
        libraryError_ = error;
    return multi != nullptr;
}

void NetworkEngine::runWithoutLibrary() {
    std::fprintf(stderr, "lirvane: no transfer can be made: %s\n", libraryError_.c_str());
    for (;;) {
        std::deque<Command> commands;
        {
            std::unique_lock lock(mutex_);
            commandQueued_.wait(lock, [this] { return stopping_ || !commands_.empty(); });
            if (stopping_)
                return;
            commands.swap(commands_);
        }
        for (auto& command : commands) {
            if (!command.task)
                continue;
            TransferResult result;
            result.error = makeError(foundation::kURLErrorCannotConnectToHost,
                                     command.task->request.URL(), libraryError_.c_str());
            complete(*command.task, std::move(result));
        }
    }
}

void NetworkEngine::run() {
    if (!openLibrary()) {
        runWithoutLibrary();
        return;
    }
    for (;;) {
        std::deque<Command> commands;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            commands.swap(commands_);
        }
        for (auto& command : commands) {
            if (command.task) {
                begin(command.id, std::move(command.task));
            } else if (auto it = active_.find(command.id); it != active_.end()) {
                TransferResult result;
                result.cancelled = true;
                auto active = std::move(it->second);
                active_.erase(it);
                end(*active, std::move(result));
            }
        }
        int running = 0;
        curl_->multi_perform(multi_, &running);
        finishMessages();
        expireIdle();
        const long timeout = pollTimeoutMs();
        {
            std::lock_guard lock(mutex_);
            waitState_.timeoutMs = timeout;
        }
        // libcurl shortens the wait to its own next timer (connecting, retrying, a
        // resolver), and a queued command or the engine's end wakes it.
        curl_->multi_poll(multi_, nullptr, 0, static_cast<int>(timeout), nullptr);
        std::lock_guard lock(mutex_);
        waitState_.timeoutMs.reset();
    }
}

NetworkEngine::WaitState NetworkEngine::waitState() const {
    std::lock_guard lock(mutex_);
    return waitState_;
}

// Until the first transfer falls silent for its time-out or passes its deadline; with no
// transfer, until woken: a process at rest does not tick.
long NetworkEngine::pollTimeoutMs() const {
    auto now = SteadyClock::now();
    auto wait = std::chrono::milliseconds(kWaitUntilWoken);
    for (const auto& [id, active] : active_) {
        auto until = active->lastActivity + active->timeout;
        if (active->deadline && *active->deadline < until)
            until = *active->deadline;
        auto left = until - now;
        if (left < wait)
            wait = std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                   std::chrono::milliseconds(1);
    }
    return std::max<long>(0, static_cast<long>(wait.count()));
}

void NetworkEngine::begin(std::uint64_t id, std::shared_ptr<TransferTask> task) {
    auto active = std::make_unique<Active>();
    active->id = id;
    active->task = std::move(task);
    active->request = active->task->request;
    active->result.url = active->request.URL();
    // The overall deadline counts from the first request: redirects do not extend it.
    if (active->task->deadlineSeconds > 0) {
        active->deadline = SteadyClock::now() + spanOfSeconds(active->task->deadlineSeconds);
    }

    if (!active->task->outputFile.empty()) {
        active->file = std::fopen(active->task->outputFile.c_str(), "wb");
        if (!active->file) {
            TransferResult result;
            result.error = makeError(-3000, active->request.URL());
            complete(*active->task, std::move(result));
            return;
        }
    }

    active->curl = curl_;
    CURL* easy;
    if (!idleHandles_.empty()) {
        easy = static_cast<CURL*>(idleHandles_.front());
        idleHandles_.pop_front();
    } else {
        easy = curl_->easy_init();
    }
    active->easy = easy;
    configure(*active);
    curl_->multi_add_handle(multi_, easy);
    active_.emplace(id, std::move(active));
}

void NetworkEngine::configure(Active& active) {
    CURL* easy = active.easy;
    curl_->easy_reset(easy);
    const URLRequest& request = active.request;
    // Not more than 0 (NaN too) means the default.
    double timeout = boundedSeconds(request.timeoutInterval() > 0 ? request.timeoutInterval()
                                                                  : kDefaultTimeoutInterval);
    active.timeout = spanOfSeconds(timeout);
    active.lastActivity = SteadyClock::now();
    curl_->easy_setopt(easy, CURLOPT_URL, request.URL().c_str());
    curl_->easy_setopt(easy, CURLOPT_PRIVATE, &active);
    curl_->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, under RedirectRule: libcurl would
    // carry the caller's headers and body to any host.
    curl_->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_->easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorBuffer);
    curl_->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Active::onHeader);
    curl_->easy_setopt(easy, CURLOPT_HEADERDATA, &active);
    curl_->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Active::onWrite);
    curl_->easy_setopt(easy, CURLOPT_WRITEDATA, &active);
    if (!request.HTTPBody().empty()) {
        curl_->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Active::onTransferInfo);
        curl_->easy_setopt(easy, CURLOPT_XFERINFODATA, &active);
    }
    curl_->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));

    const std::string& method = request.HTTPMethod();
    if (method == "HEAD") {
        curl_->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && request.HTTPBody().empty()) {
        curl_->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (!request.HTTPBody().empty() || method == "POST" || method == "PUT") {
            curl_->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request.HTTPBody().size()));
            curl_->easy_setopt(easy, CURLOPT_POSTFIELDS, request.HTTPBody().data());
        }
        if (method != "POST")
            curl_->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        // A line break inside a name or value would start a header of the caller's text.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        for (char& c : line) {
            if (c == '\r' || c == '\n' || c == '\0')
                c = ' ';
        }
        headers = curl_->slist_append(headers, line.c_str());
    }
    headers = curl_->slist_append(headers, "Expect:");
    // The local world's key goes to the world's hosts alone, each hop decided on its own.
    if (!request.valueForHTTPHeaderField(OwnerKey::kHeaderName)) {
        if (const auto key = OwnerKey::forURL(request.URL()))
            headers = curl_->slist_append(
                headers, (std::string(OwnerKey::kHeaderName) + ": " + *key).c_str());
    }
    if (!request.valueForHTTPHeaderField("Accept"))
        headers = curl_->slist_append(headers, "Accept: */*");
    if (active.headerList)
        curl_->slist_free_all(active.headerList);
    active.headerList = headers;
    curl_->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
}

bool NetworkEngine::followRedirect(Active& active, TransferResult& result) {
    char* location = nullptr;
    if (curl_->easy_getinfo(active.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
        !location) {
        return false;
    }
    auto decision = RedirectRule::next(active.request, result.statusCode, location);
    switch (decision.kind) {
        case RedirectRule::Decision::Kind::HandBack:
            return false;
        case RedirectRule::Decision::Kind::Fail:
            result.error = makeError(decision.errorCode, location,
                                     decision.errorCode == -1011
                                         ? "The server redirected the request to another site."
                                         : nullptr);
            return false;
        case RedirectRule::Decision::Kind::Follow:
            break;
    }
    if (++active.redirects > RedirectRule::kMaximumRedirects) {
        result.error = makeError(-1007, location);
        return false;
    }
    // The next hop starts afresh: nothing of the redirect answer is kept.
    if (active.file &&
        (std::fflush(active.file) != 0 || ::ftruncate(::fileno(active.file), 0) != 0 ||
         std::fseek(active.file, 0, SEEK_SET) != 0)) {
        result.error = makeError(-3003, location);
        return false;
    }
    curl_->multi_remove_handle(multi_, active.easy);
    active.request = std::move(decision.next);
    active.result = TransferResult();
    active.result.url = active.request.URL();
    active.uploaded = 0;
    configure(active);
    curl_->multi_add_handle(multi_, active.easy);
    return true;
}

void NetworkEngine::end(Active& active, TransferResult result) {
    if (active.easy) {
        curl_->multi_remove_handle(multi_, active.easy);
        if (idleHandles_.size() < 32) {
            idleHandles_.push_back(active.easy);
        } else {
            curl_->easy_cleanup(active.easy);
        }
        active.easy = nullptr;
    }
    if (active.headerList)
        curl_->slist_free_all(active.headerList);
    active.headerList = nullptr;
    if (active.file) {
        std::fclose(active.file);
        active.file = nullptr;
        if (result.cancelled || result.error) {
            // A half-received body is never left behind under the file's name.
            std::error_code ec;
            std::filesystem::remove(active.task->outputFile, ec);
        }
    }
    complete(*active.task, std::move(result));
}

void NetworkEngine::complete(TransferTask& task, TransferResult result) {
    if (task.onComplete)
        task.onComplete(std::move(result));
    unfinished_.fetch_sub(1, std::memory_order_acq_rel);
}

void NetworkEngine::finishMessages() {
    int left = 0;
    while (CURLMsg* message = curl_->multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Active* raw = nullptr;
        curl_->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        if (!raw)
            continue;
        auto it = active_.find(raw->id);
        if (it == active_.end())
            continue;
        CURLcode code = message->data.result;
        if (code == CURLE_OK && raw->isFollowedRedirect() && followRedirect(*raw, raw->result))
            continue;
        auto active = std::move(it->second);
        active_.erase(it);

        TransferResult result = std::move(active->result);
        char* effective = nullptr;
        if (curl_->easy_getinfo(active->easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
            effective) {
            result.url = effective;
        }
        if (code != CURLE_OK) {
            long osErrno = 0;
            curl_->easy_getinfo(active->easy, CURLINFO_OS_ERRNO, &osErrno);
            long errorCode;
            switch (code) {
                case CURLE_OPERATION_TIMEDOUT:
                    errorCode = foundation::kURLErrorTimedOut;
                    break;
                case CURLE_COULDNT_RESOLVE_HOST:
                case CURLE_COULDNT_RESOLVE_PROXY:
                    errorCode = -1003;
                    break;
                case CURLE_COULDNT_CONNECT:
                    errorCode = (osErrno == ENETUNREACH || osErrno == ENETDOWN)
                                    ? foundation::kURLErrorNotConnectedToInternet
                                    : foundation::kURLErrorCannotConnectToHost;
                    break;
                case CURLE_GOT_NOTHING:
                case CURLE_RECV_ERROR:
                case CURLE_SEND_ERROR:
                case CURLE_PARTIAL_FILE:
                    errorCode = -1005;
                    break;
                case CURLE_WEIRD_SERVER_REPLY:
                case CURLE_HTTP2:
                case CURLE_HTTP2_STREAM:
                    errorCode = foundation::kURLErrorBadServerResponse;
                    break;
                case CURLE_URL_MALFORMAT:
                    errorCode = foundation::kURLErrorBadURL;
                    break;
                case CURLE_UNSUPPORTED_PROTOCOL:
                    errorCode = -1002;
                    break;
                case CURLE_TOO_MANY_REDIRECTS:
                    errorCode = -1007;
                    break;
                case CURLE_PEER_FAILED_VERIFICATION:
                    errorCode = -1202;
                    break;
                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_SSL_CERTPROBLEM:
                case CURLE_SSL_CIPHER:
                case CURLE_SSL_CACERT_BADFILE:
                    errorCode = -1200;
                    break;
                case CURLE_BAD_CONTENT_ENCODING:
                    errorCode = -1015;
                    break;
                case CURLE_WRITE_ERROR:
                    errorCode = active->tooLarge ? -1103 : active->writeFailed ? -3003 : -1;
                    break;
                default:
                    errorCode = -1;
                    break;
            }
            // A host that cannot be found or reached while the machine has no route out:
            // the platform calls that being offline.
            if ((code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT) &&
                !Reachability::reachabilityForInternetConnection()->isReachable()) {
                errorCode = foundation::kURLErrorNotConnectedToInternet;
            }
            result.error = makeError(errorCode, result.url);
        }
        end(*active, std::move(result));
    }
}

void NetworkEngine::expireIdle() {
    auto now = SteadyClock::now();
    std::vector<std::uint64_t> expired;
    for (const auto& [id, active] : active_) {
        if (now - active->lastActivity >= active->timeout ||
            (active->deadline && now >= *active->deadline))
            expired.push_back(id);
    }
    for (auto id : expired) {
        auto it = active_.find(id);
        auto active = std::move(it->second);
        active_.erase(it);
        TransferResult result = std::move(active->result);
        result.error = makeError(foundation::kURLErrorTimedOut, result.url);
        end(*active, std::move(result));
    }
}

std::size_t transfersInFlight() {
    if (!foundation::Shared<NetworkEngine>::exists())
        return 0;
    return NetworkEngine::shared()->transfersInFlight();
}

}  // namespace net
