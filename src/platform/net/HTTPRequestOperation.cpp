#include "platform/net/HTTPRequestOperation.h"

#include <algorithm>
#include <fstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/DataURL.h"
#include "platform/net/NetworkActivityIndicator.h"
#include "platform/net/NetworkEngine.h"

namespace net {
namespace {

// Bodies larger than these fail with "resource exceeds maximum size".
constexpr double kDefaultMaximumResponseBytes = 64.0 * 1024 * 1024;
constexpr double kDefaultMaximumDownloadBytes = 64.0 * 1024 * 1024;
// No deadline is longer than this (a setting cannot overflow the clock).
constexpr double kLongestDeadline = 30.0 * 24 * 3600;

double defaultDeadline(const std::string& kind) {
    if (kind == "image")
        return 60;
    if (kind == "download")
        return 300;
    return 120;
}

std::size_t byteLimit(const char* key, double fallback) {
    double limit = foundation::Config::shared().number(key, fallback);
    return limit > 0 ? static_cast<std::size_t>(std::min(limit, 1e18)) : 0;
}
// Answers up to this size are checked and parsed on the network thread itself.
constexpr std::size_t kQuickResponseBytes = 16 * 1024;

std::string joinTypes(const std::set<std::string>& types) {
    std::string text;
    for (const auto& type : types) {
        if (!text.empty())
            text += ", ";
        text += type;
    }
    return text;
}

}  // namespace

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperation::make(URLRequest request) {
    return std::make_shared<HTTPRequestOperation>(std::move(request));
}

HTTPRequestOperation::HTTPRequestOperation(URLRequest request) : request_(std::move(request)) {
    Operation::setCompletionBlock([this] { didFinish(); });
}

HTTPRequestOperation::~HTTPRequestOperation() = default;

void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HTTPRequestOperation::setDownloadProgressBlock(DownloadProgress block) {
    progress_ = std::move(block);
}

void HTTPRequestOperation::setOutputFilePath(std::filesystem::path path) {
    outputFile_ = std::move(path);
}

std::string HTTPRequestOperation::requestKind() const {
    return outputFile_.empty() ? "data" : "download";
}

double HTTPRequestOperation::deadlineInterval() const {
    const std::string kind = requestKind();
    double seconds = deadline_ ? *deadline_
                               : foundation::Config::shared().number("net.deadline." + kind,
                                                                     defaultDeadline(kind));
    if (!(seconds > 0))
        return 0;
    return std::min(seconds, kLongestDeadline);
}

void HTTPRequestOperation::setAcceptableStatusCodes(long first, long last) {
    firstStatus_ = first;
    lastStatus_ = last;
}

void HTTPRequestOperation::setAcceptableContentTypes(std::set<std::string> types) {
    contentTypes_ = std::move(types);
}

bool HTTPRequestOperation::hasAcceptableStatusCode() const {
    if (!response_)
        return false;
    long status = response_->statusCode();
    return status >= firstStatus_ && status <= lastStatus_;
}

bool HTTPRequestOperation::hasAcceptableContentType() const {
    if (!response_)
        return false;
    if (contentTypes_.empty())
        return true;
    return contentTypes_.count(response_->MIMEType()) > 0;
}

void HTTPRequestOperation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    userCompletion_ = std::move(block);
}

void HTTPRequestOperation::main() {
    NetworkActivityIndicator::shared().incrementActivityCount();
    countedActivity_ = true;
    if (DataURL::isDataURL(request_.URL())) {
        startDataURL();
        return;
    }
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    auto task = std::make_shared<TransferTask>();
    task->request = request_;
    task->outputFile = outputFile_;
    task->maximumBodyBytes =
        maximumResponseBytes_ ? *maximumResponseBytes_
                              : byteLimit("net.maximumResponseBytes", kDefaultMaximumResponseBytes);
    task->maximumFileBytes = byteLimit("net.maximumDownloadBytes", kDefaultMaximumDownloadBytes);
    task->deadlineSeconds = deadlineInterval();
    if (progress_) {
        std::weak_ptr<HTTPRequestOperation> weak = self;
        task->onProgress = [weak](std::int64_t received, std::int64_t expected) {
            if (auto op = weak.lock())
                op->postProgress(received, expected);
        };
    }
    task->onComplete = [self](TransferResult result) {
        self->transferDidFinish(std::move(result));
    };

    auto engine = NetworkEngine::shared();
    std::uint64_t id = engine->start(std::move(task));
    {
        std::lock_guard lock(mutex_);
        engine_ = engine;
        transferId_ = id;
    }
    // A cancel that came while the transfer was being handed over.
    if (isCancelled())
        engine->cancel(id);
}

void HTTPRequestOperation::startDataURL() {
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    foundation::dispatch::global([self] {
        TransferResult result;
        result.url = self->request_.URL();
        auto content = DataURL::decode(self->request_.URL());
        if (!content) {
            result.error = NetworkEngine::makeError(foundation::kURLErrorBadURL, result.url);
            self->transferDidFinish(std::move(result));
            return;
        }
        result.receivedResponse = true;
        result.statusCode = 200;
        result.headers["Content-Type"] = content->mimeType;
        result.headers["Content-Length"] = std::to_string(content->data.size());
        result.bytesReceived = static_cast<std::int64_t>(content->data.size());
        if (!self->outputFile_.empty()) {
            std::ofstream out(self->outputFile_, std::ios::binary | std::ios::trunc);
            out.write(content->data.data(), static_cast<std::streamsize>(content->data.size()));
            if (!out) {
                std::error_code ec;
                std::filesystem::remove(self->outputFile_, ec);
                result.error = NetworkEngine::makeError(-3003, result.url);
            }
        } else {
            result.body = std::move(content->data);
        }
        self->transferDidFinish(std::move(result));
    });
}

void HTTPRequestOperation::didCancel() {
    std::shared_ptr<NetworkEngine> engine;
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        engine = engine_.lock();
        id = transferId_;
    }
    if (engine && id)
        engine->cancel(id);
}

void HTTPRequestOperation::transferDidFinish(TransferResult result) {
    if (countedActivity_.exchange(false))
        NetworkActivityIndicator::shared().decrementActivityCount();
    if (result.abandoned) {
        deliveryPosted_ = true;
        finish();
        return;
    }
    if (result.receivedResponse) {
        response_ = HTTPURLResponse(result.url, result.statusCode, std::move(result.headers));
    }
    data_ = std::move(result.body);
    if (result.cancelled) {
        error_ = NetworkEngine::makeError(foundation::kURLErrorCancelled, request_.URL());
        postDelivery();
        finish();
        return;
    }
    error_ = std::move(result.error);
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    auto conclude = [self] {
        self->processResponse();
        self->postDelivery();
        self->finish();
    };
    // A small answer is judged at once; a larger one could hold up the other transfers of
    // the network thread, so it is checked and parsed on a worker.
    if (processesResponseQuickly()) {
        conclude();
    } else {
        foundation::dispatch::global(std::move(conclude));
    }
}

bool HTTPRequestOperation::processesResponseQuickly() const {
    return data_.size() <= kQuickResponseBytes;
}

void HTTPRequestOperation::processResponse() {
    if (error_)
        return;
    if (!response_) {
        error_ = NetworkEngine::makeError(foundation::kURLErrorBadServerResponse, request_.URL());
        return;
    }
    if (!hasAcceptableStatusCode()) {
        char text[96];
        std::snprintf(text, sizeof text, "Expected status code in (%ld-%ld), got %ld", firstStatus_,
                      lastStatus_, response_->statusCode());
        error_ =
            foundation::Error(foundation::kURLErrorDomain, foundation::kURLErrorBadServerResponse,
                              {{foundation::kLocalizedDescriptionKey, text},
                               {"NSErrorFailingURLStringKey", response_->URL()}});
    } else if (!hasAcceptableContentType()) {
        std::string text = "Expected content type {(" + joinTypes(contentTypes_) + ")}, got " +
                           response_->MIMEType();
        error_ = foundation::Error(foundation::kURLErrorDomain,
                                   foundation::kURLErrorCannotDecodeContentData,
                                   {{foundation::kLocalizedDescriptionKey, text},
                                    {"NSErrorFailingURLStringKey", response_->URL()}});
    }
}

void HTTPRequestOperation::postDelivery() {
    if (deliveryPosted_.exchange(true))
        return;
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    foundation::dispatch::main([self] { self->deliver(); });
}

void HTTPRequestOperation::deliver() {
    if (delivered_)
        return;
    delivered_ = true;
    auto success = std::move(success_);
    auto failure = std::move(failure_);
    progress_ = nullptr;
    if (isCancelled()) {
        if (callsFailureOnCancel_ && failure) {
            failure(*this,
                    NetworkEngine::makeError(foundation::kURLErrorCancelled, request_.URL()));
        }
    } else if (error_) {
        if (failure)
            failure(*this, *error_);
    } else if (success) {
        success(*this);
    }
}

void HTTPRequestOperation::didFinish() {
    // Finished without a transfer: cancelled before it started.
    if (isCancelled() && !deliveryPosted_.load()) {
        if (countedActivity_.exchange(false))
            NetworkActivityIndicator::shared().decrementActivityCount();
        error_ = NetworkEngine::makeError(foundation::kURLErrorCancelled, request_.URL());
        postDelivery();
    }
    std::function<void()> completion;
    {
        std::lock_guard lock(mutex_);
        completion = std::move(userCompletion_);
    }
    if (completion)
        completion();
}

void HTTPRequestOperation::postProgress(std::int64_t received, std::int64_t expected) {
    progressReceived_ = received;
    progressExpected_ = expected;
    if (progressPending_.exchange(true))
        return;
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    foundation::dispatch::main([self] {
        self->progressPending_ = false;
        if (self->delivered_ || self->isCancelled() || !self->progress_)
            return;
        std::int64_t total = self->progressReceived_;
        std::int64_t expected = self->progressExpected_;
        auto bytesRead = static_cast<std::size_t>(total - self->progressDelivered_);
        self->progressDelivered_ = total;
        self->progress_(bytesRead, total, expected);
    });
}

}  // namespace net
