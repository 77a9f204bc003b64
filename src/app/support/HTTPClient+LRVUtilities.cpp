/*
 * Keeps a process-wide table of HTTP clients. The key is the exact text, so two spellings of one
 * address get two clients.
 */
#include "app/support/HTTPClient+LRVUtilities.h"

#include <map>

#include "platform/net/HTTPClient.h"

namespace LRVUtilities {

std::shared_ptr<net::HTTPClient> clientForBaseURLString(const std::string& baseURLString) {
    static std::map<std::string, std::shared_ptr<net::HTTPClient>> clients;
    auto it = clients.find(baseURLString);
    if (it != clients.end())
        return it->second;
    auto client = net::HTTPClient::clientWithBaseURL(baseURLString);
    // Done before the client is stored, so later callers get it already registered for JSON.
    client->registerJSONRequestOperation();
    clients.emplace(baseURLString, client);
    return client;
}

}  // namespace LRVUtilities
