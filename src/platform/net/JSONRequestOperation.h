#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Json.h"
#include "platform/net/HTTPRequestOperation.h"

namespace net {

// A request whose answer is JSON. Success only for a status of 200–299 and a content type
// "application/json", "text/json" or "text/javascript" whose body parses (an empty body
// reads as null); everything else is a failure that carries the client's error, the
// answer (when one came) and the body parsed as JSON when it parses (null otherwise).
class JSONRequestOperation : public HTTPRequestOperation {
  public:
    using JSONSuccess = std::function<void(const URLRequest& request,
                                           const HTTPURLResponse& response, const Json& JSON)>;
    using JSONFailure =
        std::function<void(const URLRequest& request, const HTTPURLResponse* response,
                           const foundation::Error& error, const Json& JSON)>;

    static std::shared_ptr<JSONRequestOperation> JSONRequestOperationWithRequest(
        URLRequest request, JSONSuccess success, JSONFailure failure);
    explicit JSONRequestOperation(URLRequest request);

    static const std::set<std::string>& defaultAcceptableContentTypes();

    // The parsed body (null when there was none or it did not parse).
    const Json& responseJSON() const { return json_; }

    std::string requestKind() const override { return "json"; }

  protected:
    void processResponse() override;

  private:
    Json json_;
};

}  // namespace net
