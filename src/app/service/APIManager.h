#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/service/APIClient.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace net {
class HTTPURLResponse;
class JSONRequestOperation;
class MultipartFormData;
class URLRequest;
}  // namespace net

struct APIRequest;
class MemberSession;

// The client of the application's own JSON service: every request goes out through
// `apiRequest`, which hands it to the installed `APIClient` (the shell installs the one that
// speaks HTTP at start-up; until then, and after a test's reset, that one is used too). The
// request's builder, the status envelope's error, the token recovery and the shared list paths
// live here for every client.
//
// Every operation is static and runs on the main thread; handlers run on the main queue.
// Exactly one of a caller's two handlers runs for each request, once its recovery and
// re-sends are over.
class APIManager {
  public:
    using SuccessHandler = APIClient::SuccessHandler;
    using FailureHandler = APIClient::FailureHandler;
    using MultipartBuilder = std::function<void(net::MultipartFormData& formData)>;
    using Operation = APIClient::Operation;

    // The request, not sent: URL, method, parameters, multipart body, cache policy and
    // time-out (the service headers are the client's to add).
    static net::URLRequest getRequest(const APIRequest& request);

    // Sends `request` through the installed client; the operation when it went out on the
    // network.
    static Operation apiRequest(const APIRequest& request, SuccessHandler suceess,
                                FailureHandler failer);

    // The client `apiRequest` uses from now on; installing nothing puts back the HTTP client.
    static void installClient(std::shared_ptr<APIClient> client);
    static std::shared_ptr<APIClient> client();

    // `error` with the answer's entries and "HTTPStatusCode" added to its user info.
    static foundation::Error statusCode(const Json& JSON, const foundation::Error& error,
                                        const net::HTTPURLResponse* response);
    // YES when it has taken charge of the answer (a recovery started, or `failer` called);
    // NO when the answer is not a token error. `session` is the one the failed request was made
    // in (none: no member's): a renewed token is kept for its member only, and the re-activation
    // carries its token.
    static bool isTokenError(const Json& JSON, const FailureHandler& failer,
                             const foundation::Error& statusCodeError,
                             const std::function<void()>& tryAgain,
                             const std::shared_ptr<const MemberSession>& session = nullptr);

    // GET paths of the shared list reads, for a request made in `session`: the member form
    // carries the session's token, the read-only form (no session, or a device-only user's) ends
    // its version in "r". The request goes out in the same session.
    using Session = std::shared_ptr<const MemberSession>;
    static std::string pathForGetProfileWithIdentifier(const Session& session,
                                                       const Json& identifier);
    static std::string pathForGetUsersPostsWithUsersIdentifier(const Session& session,
                                                               const Json& usersIdentifier,
                                                               const Json& lastIdentifier);
    static std::string pathForGetPopularAPIWithLastIdentifier(const Session& session,
                                                              const Json& lastIdentifier);
    static std::string pathForGetNewPostsAPIWithLastIdentifier(const Session& session,
                                                               const Json& lastIdentifier);
    static std::string pathForGetCelebritiesAPIWithLastIdentifier(const Session& session,
                                                                  const Json& lastIdentifier);
    static std::string pathForGetCommentsAPIWithIdentifier(const Session& session,
                                                           const Json& identifier,
                                                           const Json& lastIdentifier);
    static std::string pathForGetFollowUserListAPIWithIdentifier(const Session& session,
                                                                 const Json& identifier,
                                                                 const Json& lastIdentifier);
    static std::string pathForGetFollowerUserListAPIWithIdentifier(const Session& session,
                                                                   const Json& identifier,
                                                                   const Json& lastIdentifier);
    static std::string pathForGetLikedUserListAPIWithPostIdentifier(const Session& session,
                                                                    const Json& postIdentifier,
                                                                    const Json& lastIdentifier);
    static std::string pathForGetLikedCommentsUserListAPIWithCommentIdentifier(
        const Session& session, const Json& commentIdentifier, const Json& lastIdentifier);

    // Settings: the service's base URL ("service.baseURL") and key ("service.apiKey").
    static std::string serviceBaseURL();
    static std::string serviceAPIKey();
    // The whole URL of a path: a path that begins with "https://" or "http://" as it
    // stands, else joined to the base URL with exactly one "/" between them, repeated
    // slashes collapsed and a trailing slash dropped.
    static std::string URLForPath(const std::string& urlPath);
};
