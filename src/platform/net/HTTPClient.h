#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HeaderFields.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/URLRequest.h"

namespace net {

// Builds requests against a base URL and runs them. Every request it builds carries the
// client's default headers: "Accept-Language" from the user's preferred languages and
// "User-Agent" naming the program and the device, plus any set with setDefaultHeader.
class HTTPClient {
  public:
    static std::shared_ptr<HTTPClient> clientWithBaseURL(std::string baseURL);
    // A base URL whose path does not end in "/" gets one, so that relative paths resolve
    // below it.
    explicit HTTPClient(std::string baseURL);
    ~HTTPClient();

    const std::string& baseURL() const { return baseURL_; }

    std::optional<std::string> defaultValueForHeader(const std::string& header) const;
    // An absent value removes the header.
    void setDefaultHeader(const std::string& header, std::optional<std::string> value);

    // Operations made by HTTPRequestOperationWithRequest are JSON request operations.
    void registerJSONRequestOperation() { makesJSONOperations_ = true; }

    // A request for `path` (resolved against the base URL; a whole URL stays as it is).
    // For GET, HEAD and DELETE the parameters go into the query string; otherwise they
    // are the form-URL-encoded UTF-8 body.
    URLRequest requestWithMethod(const std::string& method, const std::string& path,
                                 const Json& parameters = Json()) const;
    // A multipart form request: each parameter becomes a field, then `block` appends its
    // parts. GET and HEAD requests carry no body and get the plain request instead.
    URLRequest multipartFormRequestWithMethod(
        const std::string& method, const std::string& path, const Json& parameters,
        const std::function<void(MultipartFormData&)>& block) const;

    std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationWithRequest(
        URLRequest request, HTTPRequestOperation::Success success,
        HTTPRequestOperation::Failure failure) const;
    // Runs the operation on the client's queue (no limit on concurrent operations unless
    // set). Operations the queue holds back until a slot frees need the client alive.
    void enqueueHTTPRequestOperation(std::shared_ptr<HTTPRequestOperation> operation);
    foundation::OperationQueue& operationQueue() { return queue_; }

    // "ja;q=1, en;q=0.9, …", ending with the first language whose q is 0.5 or less.
    static std::string acceptLanguageHeader(const std::vector<std::string>& languages);
    // "<program>/<build> (<device model>; iOS <system version>; Scale/<scale>)". The device
    // values come from the settings "device.model", "device.systemVersion" and
    // "device.screenScale".
    static std::string userAgentHeader();

  private:
    std::string baseURL_;
    mutable std::mutex mutex_;
    HeaderFields defaultHeaders_;
    bool makesJSONOperations_ = false;
    foundation::OperationQueue queue_;
};

}  // namespace net
