#include "app/service/LRVFileDownloader.h"

#include <map>

#include "app/support/NSString+LRVUtilities.h"
#include "app/support/NSURL+LRVUtilities.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/NetworkActivityIndicator.h"

namespace {

bool carriesParametersInQuery(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

std::map<std::string, std::shared_ptr<net::HTTPClient>>& sharedClients() {
    static std::map<std::string, std::shared_ptr<net::HTTPClient>> clients;
    return clients;
}

}  // namespace

std::shared_ptr<LRVFileDownloader> LRVFileDownloader::make() {
    return std::make_shared<LRVFileDownloader>();
}

LRVFileDownloader::LRVFileDownloader() {
    net::NetworkActivityIndicator::shared().setEnabled(true);
}

std::shared_ptr<net::HTTPClient> LRVFileDownloader::clientForBaseURLString(
    const std::string& baseURLString) {
    auto& clients = sharedClients();
    auto it = clients.find(baseURLString);
    if (it != clients.end())
        return it->second;
    auto client = net::HTTPClient::clientWithBaseURL(baseURLString);
    clients.emplace(baseURLString, client);
    return client;
}

std::string LRVFileDownloader::baseURLStringForURL(const foundation::URL& url) {
    // The whole origin as written: a different port, user or password is another server
    // or another login, so it gets a client of its own.
    std::string base = url.scheme() + "://";
    const std::string& text = url.absoluteString();
    std::size_t start = text.find("://");
    if (start == std::string::npos)
        return base;
    start += 3;
    std::size_t end = text.find_first_of("/?#", start);
    return base + text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string LRVFileDownloader::requestURLString(const foundation::URL& url,
                                                const Json& parameters) {
    std::vector<std::string> pieces;
    if (url.query() && !url.query()->empty()) {
        for (const auto& piece : foundation::text::split(*url.query(), "&")) {
            std::string name = piece.substr(0, piece.find('='));
            auto decoded = LRVUtilities::URLDecodedString(name);
            if (parameters.is_object() && decoded && parameters.contains(*decoded))
                continue;
            pieces.push_back(piece);
        }
    }
    std::string added = net::FormURLEncoding::queryStringFromParameters(parameters);
    if (!added.empty())
        pieces.push_back(added);
    std::optional<std::string> query;
    if (!pieces.empty())
        query = foundation::text::join(pieces, "&");
    return url.withQuery(query).absoluteString();
}

void LRVFileDownloader::callFailure(const foundation::Error& error) {
    if (failure_)
        failure_(error);
}

void LRVFileDownloader::cancelDownload() {
    if (auto op = operation_.lock())
        op->cancel();
}

bool LRVFileDownloader::place(const std::filesystem::path& received,
                              const std::filesystem::path& target, bool replaces,
                              foundation::Error* error) {
    if (foundation::FileManager::fileExistsAtPath(target)) {
        if (!replaces)
            return true;  // the file that is there is the download's result
        // One rename replaces the old file: it is never missing in between.
        std::error_code ec;
        std::filesystem::rename(received, target, ec);
        if (!ec)
            return true;
        if (ec != std::errc::cross_device_link) {
            if (error)
                *error = foundation::FileManager::errorForPosix(ec.value(), target, true);
            return false;
        }
        if (!foundation::FileManager::removeItemAtPath(target, error))
            return false;
    }
    return foundation::FileManager::moveItemAtPath(received, target, error);
}

void LRVFileDownloader::downloadFileFromDataURL() {
    auto self = shared_from_this();
    auto url = downloadURL_;
    auto destination = destinationFileURL_;
    foundation::dispatch::global([self, url, destination] {
        std::optional<std::string> content = url ? url->dataContent() : std::nullopt;
        if (!content) {
            foundation::Error error(foundation::kCocoaErrorDomain,
                                    foundation::kFileReadUnknownError);
            foundation::dispatch::main([self, error] { self->callFailure(error); });
            return;
        }
        foundation::Error error(foundation::kCocoaErrorDomain, foundation::kFileWriteUnknownError);
        bool written = false;
        // Written whole beside the destination and renamed over it: a damaged file there is
        // repaired, and never seen half written.
        if (destination)
            written = foundation::FileManager::writeToFile(std::string_view(*content),
                                                           destination->path(), true, &error);
        foundation::dispatch::main([self, written, error, url, destination] {
            if (written) {
                if (self->completion_)
                    self->completion_(*url, *destination);
            } else {
                self->callFailure(error);
            }
        });
    });
}

void LRVFileDownloader::downloadFile() {
    cancelDownload();
    if (!downloadURL_ || !destinationFileURL_) {
        callFailure(foundation::Error(foundation::kURLErrorDomain, foundation::kURLErrorBadURL));
        return;
    }
    const foundation::URL url = *downloadURL_;
    const foundation::URL destination = *destinationFileURL_;
    if (LRVUtilities::isDataURL(url)) {
        downloadFileFromDataURL();
        return;
    }
    auto client = clientForBaseURLString(baseURLStringForURL(url));
    const std::string method = HTTPMethod_.empty() ? std::string("GET") : HTTPMethod_;
    Json parameters = parameters_.is_object() && !parameters_.empty() ? parameters_ : Json();
    net::URLRequest request;
    if (carriesParametersInQuery(method)) {
        request = client->requestWithMethod(method, requestURLString(url, parameters));
    } else {
        request = client->requestWithMethod(method, url.absoluteString(), parameters);
    }

    auto temporary = foundation::Sandbox::tmp() / LRVUtilities::randomUUIDString();
    foundation::FileManager::createDirectoryAtPath(temporary.parent_path(), true);

    auto self = shared_from_this();
    auto op = client->HTTPRequestOperationWithRequest(
        std::move(request),
        [self, temporary, url, destination](net::HTTPRequestOperation&) {
            auto target = std::filesystem::path(destination.path());
            foundation::FileManager::createDirectoryAtPath(target.parent_path(), true);
            foundation::Error moveError;
            bool moved = place(temporary, target, self->replacesExistingFile_, &moveError);
            foundation::FileManager::removeItemAtPath(temporary);
            if (moved) {
                if (self->completion_)
                    self->completion_(url, destination);
            } else {
                self->callFailure(moveError);
            }
        },
        [self, temporary](net::HTTPRequestOperation&, const foundation::Error& error) {
            foundation::FileManager::removeItemAtPath(temporary);
            self->callFailure(error);
        });
    op->setCallsFailureOnCancel(true);
    op->setOutputFilePath(temporary);
    std::weak_ptr<LRVFileDownloader> weakSelf = self;
    op->setDownloadProgressBlock(
        [weakSelf](std::size_t, std::int64_t total, std::int64_t expected) {
            auto strong = weakSelf.lock();
            if (strong && strong->progress_ && expected > 0)
                strong->progress_(total, expected);
        });
    operation_ = op;
    client->enqueueHTTPRequestOperation(op);
}
