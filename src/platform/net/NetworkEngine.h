#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/foundation/Error.h"
#include "platform/foundation/Shared.h"
#include "platform/net/HeaderFields.h"
#include "platform/net/URLRequest.h"

namespace net {

// What a finished transfer hands back, on the network thread.
struct TransferResult {
    bool cancelled = false;
    // The engine went away with the transfer in flight (between tests): nobody is told.
    bool abandoned = false;
    std::optional<foundation::Error> error;  // transport failure, in URL-loading codes
    bool receivedResponse = false;
    long statusCode = 0;
    HeaderFields headers;
    std::string url;   // the last URL after redirects
    std::string body;  // empty when the body went into a file
    std::int64_t bytesReceived = 0;
};

// One transfer to run. The callbacks run on the network thread and must be quick.
struct TransferTask {
    URLRequest request;
    std::filesystem::path outputFile;  // empty: keep the body in memory
    std::size_t maximumBodyBytes = 0;  // in-memory bodies only; 0 = no limit
    std::size_t maximumFileBytes = 0;  // bodies streamed into the file; 0 = no limit
    // Seconds the whole transfer may take, however steadily data flows (the request's
    // time-out counts only silence); 0 = no deadline.
    double deadlineSeconds = 0;
    std::function<void(std::int64_t received, std::int64_t expected)> onProgress;
    std::function<void(TransferResult)> onComplete;
};

struct CurlLibrary;

// The process's one network thread: drives libcurl's multi interface, so that
// connections are reused across requests and many transfers share one thread. The thread
// opens libcurl when it starts: without it, every transfer fails as one that cannot connect.
class NetworkEngine {
  public:
    static std::shared_ptr<NetworkEngine> shared();
    ~NetworkEngine();

    // For the program's start: an engine made from now on queues its transfers and neither
    // starts its thread nor opens libcurl until release(), so that the first frame waits for
    // neither. Tests never hold it.
    static void holdUntilReleased();
    static void release();

    // Queues `task` and returns its identity for cancel().
    std::uint64_t start(std::shared_ptr<TransferTask> task);
    // Stops the transfer; its completion reports `cancelled`. Unknown ids are ignored.
    void cancel(std::uint64_t id);
    // Transfers queued or running, each counted until its completion callback has
    // returned: at zero, whatever the completions handed on is already queued elsewhere.
    // Thread-safe.
    std::size_t transfersInFlight() const { return unfinished_.load(std::memory_order_acquire); }

    // The longest single wait of the network thread, in milliseconds: it waits this long
    // only when nothing is due, and so in practice until a transfer is queued or cancelled
    // or the engine goes away.
    static constexpr long kWaitUntilWoken = 2147483647;
    // What the network thread is doing, for tests of an idle process: the time-out of the
    // wait it is in now (none while it works).
    struct WaitState {
        std::optional<long> timeoutMs;
    };
    WaitState waitState() const;

    // A URL-loading error with the platform's description for `code` (or `description`).
    static foundation::Error makeError(long code, const std::string& url,
                                       const char* description = nullptr);

  private:
    friend class foundation::Shared<NetworkEngine>;
    NetworkEngine();
    struct Active;
    struct Command {
        std::uint64_t id;
        std::shared_ptr<TransferTask> task;  // null: cancel
    };
    void launch();
    // Wakes the network thread for a queued command or the engine's end.
    void wake();
    // Opens libcurl and makes the transfer set; false (with `libraryError_`) when it cannot.
    bool openLibrary();
    // The thread's loop when libcurl is missing: fails each transfer at once.
    void runWithoutLibrary();
    void run();
    void begin(std::uint64_t id, std::shared_ptr<TransferTask> task);
    // Sets the easy handle up for the active transfer's current request.
    void configure(Active& active);
    // Starts the next hop of a redirect answer; false when the answer is the result
    // (with `result.error` set when the redirect was refused).
    bool followRedirect(Active& active, TransferResult& result);
    void end(Active& active, TransferResult result);
    // Tells the task's owner and stops counting the transfer.
    void complete(TransferTask& task, TransferResult result);
    void finishMessages();
    void expireIdle();
    long pollTimeoutMs() const;

    // Both set by the network thread once libcurl is open, under `mutex_`.
    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr;  // CURLM*
    std::string libraryError_;
    std::thread thread_;
    bool launched_ = false;
    mutable std::mutex mutex_;
    std::condition_variable commandQueued_;  // until the transfer set exists
    WaitState waitState_;
    std::deque<Command> commands_;
    bool stopping_ = false;
    std::unordered_map<std::uint64_t, std::unique_ptr<Active>> active_;
    std::deque<void*> idleHandles_;  // CURL* kept for reuse
    std::atomic<std::size_t> unfinished_{0};
};

// Transfers the process's engine has queued or running; 0 when no engine exists (asking
// starts none). Thread-safe.
std::size_t transfersInFlight();

}  // namespace net
