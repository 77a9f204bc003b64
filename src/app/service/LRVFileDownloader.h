#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"

namespace net {
class HTTPClient;
class HTTPRequestOperation;
}  // namespace net

// Fetches one URL into one file. The body is streamed into a temporary file that is
// moved to the destination only when the request succeeded, so a half-received body is
// never found under the destination's name; a destination that already exists is kept (the
// download then succeeds with the file that is there) unless the caller asks for it to be
// replaced. A "data:" URL is decoded on the device and always replaces the destination,
// atomically. Used on the main thread; callbacks run there, and keep the downloader alive until
// they have run.
class LRVFileDownloader : public std::enable_shared_from_this<LRVFileDownloader> {
  public:
    using Progress =
        std::function<void(std::int64_t totalBytesReceived, std::int64_t totalBytesExpected)>;
    using Completion = std::function<void(const foundation::URL& downloadURL,
                                          const foundation::URL& destinationFileURL)>;
    using Failure = std::function<void(const foundation::Error& error)>;

    static std::shared_ptr<LRVFileDownloader> make();
    // Also switches on the counting network-activity indicator.
    LRVFileDownloader();

    void downloadFileFromDataURL();
    // Starts (or restarts: an earlier request of this downloader is cancelled).
    void downloadFile();
    void cancelDownload();

    // The shared HTTP client of one origin ("scheme://user:password@host:port" as the
    // source URL writes it), made on first use and kept for the process.
    static std::shared_ptr<net::HTTPClient> clientForBaseURLString(
        const std::string& baseURLString);

    const std::optional<foundation::URL>& downloadURL() const { return downloadURL_; }
    void setDownloadURL(std::optional<foundation::URL> url) { downloadURL_ = std::move(url); }
    const std::optional<foundation::URL>& destinationFileURL() const { return destinationFileURL_; }
    void setDestinationFileURL(std::optional<foundation::URL> url) {
        destinationFileURL_ = std::move(url);
    }
    const std::string& HTTPMethod() const { return HTTPMethod_; }
    void setHTTPMethod(std::string method) { HTTPMethod_ = std::move(method); }
    const Json& parameters() const { return parameters_; }
    void setParameters(Json parameters) { parameters_ = std::move(parameters); }
    const Progress& progress() const { return progress_; }
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    // Whether a file already at the destination is replaced (atomically) by the body of a
    // network download; NO (the default) keeps it. A "data:" URL replaces it either way.
    bool replacesExistingFile() const { return replacesExistingFile_; }
    void setReplacesExistingFile(bool replaces) { replacesExistingFile_ = replaces; }
    const Failure& failure() const { return failure_; }
    void setFailure(Failure failure) { failure_ = std::move(failure); }
    std::shared_ptr<net::HTTPRequestOperation> operation() const { return operation_.lock(); }

    // The origin that keys the shared clients.
    static std::string baseURLStringForURL(const foundation::URL& url);
    // The URL requested for `url` with `parameters`: the URL's own query kept as written,
    // less the pieces whose names `parameters` replaces, then `parameters` added.
    static std::string requestURLString(const foundation::URL& url, const Json& parameters);

  private:
    void callFailure(const foundation::Error& error);
    // Puts the received file at `target` under the one rule for existing files.
    static bool place(const std::filesystem::path& received, const std::filesystem::path& target,
                      bool replaces, foundation::Error* error);

    std::optional<foundation::URL> downloadURL_;
    std::optional<foundation::URL> destinationFileURL_;
    std::string HTTPMethod_;
    Json parameters_;
    Progress progress_;
    Completion completion_;
    Failure failure_;
    bool replacesExistingFile_ = false;
    std::weak_ptr<net::HTTPRequestOperation> operation_;
};
