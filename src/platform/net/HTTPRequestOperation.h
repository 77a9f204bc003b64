#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

namespace net {

class NetworkEngine;
struct TransferResult;

// One HTTP request in flight. The transfer runs on the network thread, the answer is
// checked off the main thread, and the handlers run on the main queue. An operation can
// be started directly (start()) or added to an operation queue; it stays alive until its
// handlers have run.
//
// A cancelled operation calls no handler, unless setCallsFailureOnCancel(true): then its
// failure handler receives the URL-loading error −999.
class HTTPRequestOperation : public foundation::Operation {
  public:
    using Success = std::function<void(HTTPRequestOperation& operation)>;
    using Failure =
        std::function<void(HTTPRequestOperation& operation, const foundation::Error& error)>;
    using DownloadProgress = std::function<void(std::size_t bytesRead, std::int64_t totalBytesRead,
                                                std::int64_t totalBytesExpectedToRead)>;

    static std::shared_ptr<HTTPRequestOperation> make(URLRequest request);
    explicit HTTPRequestOperation(URLRequest request);
    ~HTTPRequestOperation() override;

    const URLRequest& request() const { return request_; }

    // The answer; meaningful once the operation has finished (in the handlers).
    // nullptr when no answer came (no connection, time-out, cancelled).
    const HTTPURLResponse* response() const { return response_ ? &*response_ : nullptr; }
    // The body (empty when it was streamed into a file).
    const std::string& responseData() const { return data_; }
    const std::string& responseString() const { return data_; }
    const std::optional<foundation::Error>& error() const { return error_; }

    // Handlers, run on the main queue: success for an acceptable answer, failure otherwise.
    void setCompletionBlockWithSuccess(Success success, Failure failure);
    // Reports received bytes on the main queue; the expected total is
    // kURLResponseUnknownLength when the server did not announce it. Reports that pile
    // up while the main queue is busy are merged.
    void setDownloadProgressBlock(DownloadProgress block);
    // Streams the body into the file at `path` (created, or truncated) instead of memory.
    // The file is removed when the operation is cancelled or the transfer fails. A body
    // larger than the setting "net.maximumDownloadBytes" (64 MiB unless set) fails with
    // "resource exceeds maximum size" (−1103) as soon as it is announced or received.
    void setOutputFilePath(std::filesystem::path path);
    const std::filesystem::path& outputFilePath() const { return outputFile_; }

    // The largest body kept in memory; a larger one fails with "resource exceeds
    // maximum size" (−1103). Unless set here, the setting "net.maximumResponseBytes"
    // (64 MiB unless set).
    void setMaximumResponseBytes(std::size_t bytes) { maximumResponseBytes_ = bytes; }

    // The seconds the whole request may take, besides the request's time-out (which
    // counts only silence): a body that keeps dripping fails with the time-out error
    // when the deadline passes. Unless set here, the setting "net.deadline.<kind>" of
    // the request's kind (requestKind()) decides, or the kind's default (JSON and web
    // pages 120 s, pictures 60 s, downloads into a file 300 s). 0: no deadline.
    void setDeadlineInterval(double seconds) { deadline_ = seconds; }
    double deadlineInterval() const;
    // "json", "image", "download" (a body streamed into a file) or "data".
    virtual std::string requestKind() const;

    // Status codes counted as success: 200–299 unless changed.
    void setAcceptableStatusCodes(long first, long last);
    // MIME types counted as acceptable; empty (the default) accepts any.
    void setAcceptableContentTypes(std::set<std::string> types);
    const std::set<std::string>& acceptableContentTypes() const { return contentTypes_; }
    bool hasAcceptableStatusCode() const;
    bool hasAcceptableContentType() const;

    void setCallsFailureOnCancel(bool calls) { callsFailureOnCancel_ = calls; }
    // Runs once the operation has finished, on the finishing thread. (This wraps the
    // operation's own completion block, which the operation uses internally.)
    void setCompletionBlock(std::function<void()> block);

  protected:
    void main() override;
    bool isAsynchronous() const override { return true; }
    void didCancel() override;
    // Judges the answer, off the main thread: sets the error of an unacceptable answer.
    // Subclasses parse the body here.
    virtual void processResponse();
    // Whether processResponse is cheap enough to run on the network thread.
    virtual bool processesResponseQuickly() const;
    std::optional<foundation::Error>& mutableError() { return error_; }

  private:
    void startDataURL();
    void transferDidFinish(TransferResult result);
    void postDelivery();
    void deliver();
    void didFinish();
    void postProgress(std::int64_t received, std::int64_t expected);

    URLRequest request_;
    std::filesystem::path outputFile_;
    long firstStatus_ = 200;
    long lastStatus_ = 299;
    std::set<std::string> contentTypes_;
    bool callsFailureOnCancel_ = false;
    std::optional<double> deadline_;
    std::optional<std::size_t> maximumResponseBytes_;

    std::mutex mutex_;
    std::weak_ptr<NetworkEngine> engine_;
    std::uint64_t transferId_ = 0;
    std::function<void()> userCompletion_;

    Success success_;
    Failure failure_;
    DownloadProgress progress_;

    std::optional<HTTPURLResponse> response_;
    std::string data_;
    std::optional<foundation::Error> error_;

    std::atomic<bool> deliveryPosted_{false};
    std::atomic<bool> countedActivity_{false};
    bool delivered_ = false;  // main thread
    std::atomic<bool> progressPending_{false};
    std::atomic<std::int64_t> progressReceived_{0};
    std::atomic<std::int64_t> progressExpected_{-1};
    std::int64_t progressDelivered_ = 0;  // main thread
};

}  // namespace net
