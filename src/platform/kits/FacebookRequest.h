#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"

namespace kits {

class FacebookSession;

// One Graph API request (below the setting "facebook.baseURL") made with a session's
// access token, which travels in the Authorization header rather than in the address.
// Parameters go into the query (GET, DELETE) or the form body; a request with images is
// sent as a multipart form. The handler runs once, on the main queue, with the parsed
// answer or an error of kFacebookErrorDomain (or the transport's own error).
class FacebookRequest {
  public:
    using Handler =
        std::function<void(const Json& result, const std::optional<foundation::Error>& error)>;

    FacebookRequest(std::shared_ptr<FacebookSession> session, std::string graphPath,
                    Json parameters = Json::object(), std::string HTTPMethod = "GET");

    // GET "me" for the active session.
    static FacebookRequest requestForMe();

    // A JPEG sent as the file parameter `name` (e.g. "source" of "me/photos").
    void addImage(const std::string& name, std::string jpegData);

    const std::string& graphPath() const { return path_; }
    const std::string& HTTPMethod() const { return method_; }

    void start(Handler handler) const;

  private:
    std::shared_ptr<FacebookSession> session_;
    std::string path_;
    Json parameters_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> images_;
};

}  // namespace kits
