#include "platform/net/HTTPClient.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Locale.h"
#include "platform/net/FormURLEncoding.h"
#include "platform/net/JSONRequestOperation.h"
#include "platform/net/URLString.h"

namespace net {
namespace {

bool carriesParametersInQuery(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

// The base URL with a "/" ending its path (unless the path is empty).
std::string normalisedBase(std::string base) {
    auto schemeEnd = base.find("://");
    auto pathStart =
        schemeEnd == std::string::npos ? std::string::npos : base.find('/', schemeEnd + 3);
    if (pathStart == std::string::npos)
        return base;
    auto pathEnd = base.find_first_of("?#", pathStart);
    if (pathEnd == std::string::npos)
        pathEnd = base.size();
    if (pathEnd <= pathStart + 1 || base[pathEnd - 1] == '/')
        return base;
    std::string result(base, 0, pathEnd);
    result += '/';
    result.append(base, pathEnd, std::string::npos);
    return result;
}

}  // namespace

std::shared_ptr<HTTPClient> HTTPClient::clientWithBaseURL(std::string baseURL) {
    return std::make_shared<HTTPClient>(std::move(baseURL));
}

HTTPClient::HTTPClient(std::string baseURL) : baseURL_(normalisedBase(std::move(baseURL))) {
    defaultHeaders_["Accept-Language"] =
        acceptLanguageHeader(foundation::Locale::preferredLanguages());
    defaultHeaders_["User-Agent"] = userAgentHeader();
}

HTTPClient::~HTTPClient() = default;

std::optional<std::string> HTTPClient::defaultValueForHeader(const std::string& header) const {
    std::lock_guard lock(mutex_);
    auto it = defaultHeaders_.find(header);
    if (it == defaultHeaders_.end())
        return std::nullopt;
    return it->second;
}

void HTTPClient::setDefaultHeader(const std::string& header, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        defaultHeaders_[header] = std::move(*value);
    } else {
        defaultHeaders_.erase(header);
    }
}

std::string HTTPClient::acceptLanguageHeader(const std::vector<std::string>& languages) {
    std::string header;
    for (std::size_t index = 0; index < languages.size(); ++index) {
        float q = 1.0f - static_cast<float>(index) * 0.1f;
        char weight[32];
        std::snprintf(weight, sizeof weight, "%0.1g", static_cast<double>(q));
        if (!header.empty())
            header += ", ";
        header += languages[index] + ";q=" + weight;
        if (q <= 0.5f)
            break;
    }
    return header;
}

std::string HTTPClient::userAgentHeader() {
    auto& bundle = foundation::Bundle::main();
    std::string name = bundle.executableName();
    if (name.empty())
        name = bundle.bundleIdentifier();
    auto& config = foundation::Config::shared();
    std::string model = config.string("device.model", "iPhone");
    std::string system = config.string("device.systemVersion", "8.1");
    double scale = config.number("device.screenScale", 1.0);
    if (scale <= 0)
        scale = 1.0;
    char tail[64];
    std::snprintf(tail, sizeof tail, "; Scale/%0.2f)", scale);
    std::string agent = name;
    agent += '/';
    agent += bundle.bundleVersion();
    agent += " (";
    agent += model;
    agent += "; iOS ";
    agent += system;
    agent += tail;
    return agent;
}

URLRequest HTTPClient::requestWithMethod(const std::string& method, const std::string& path,
                                         const Json& parameters) const {
    std::string url = URLString::resolve(baseURL_, path).value_or(path);
    URLRequest request(url);
    request.setHTTPMethod(method);
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, value] : defaultHeaders_)
            request.setValue(value, name);
    }
    std::string encoded = FormURLEncoding::queryStringFromParameters(parameters);
    if (carriesParametersInQuery(method)) {
        request.setURL(URLString::appendingQuery(url, encoded));
    } else if (!parameters.is_null()) {
        request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        request.setHTTPBody(std::move(encoded));
    }
    return request;
}

URLRequest HTTPClient::multipartFormRequestWithMethod(
    const std::string& method, const std::string& path, const Json& parameters,
    const std::function<void(MultipartFormData&)>& block) const {
    if (method == "GET" || method == "HEAD")
        return requestWithMethod(method, path, parameters);
    URLRequest request = requestWithMethod(method, path);
    MultipartFormData form;
    for (const auto& [key, value] : FormURLEncoding::pairsFromParameters(parameters)) {
        form.appendPartWithFormData(value, key);
    }
    if (block)
        block(form);
    request.setValue(form.contentType(), "Content-Type");
    request.setHTTPBody(form.body());
    return request;
}

std::shared_ptr<HTTPRequestOperation> HTTPClient::HTTPRequestOperationWithRequest(
    URLRequest request, HTTPRequestOperation::Success success,
    HTTPRequestOperation::Failure failure) const {
    std::shared_ptr<HTTPRequestOperation> op;
    if (makesJSONOperations_) {
        op = std::make_shared<JSONRequestOperation>(std::move(request));
    } else {
        op = HTTPRequestOperation::make(std::move(request));
    }
    op->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
    return op;
}

void HTTPClient::enqueueHTTPRequestOperation(std::shared_ptr<HTTPRequestOperation> operation) {
    queue_.addOperation(std::move(operation));
}

}  // namespace net
