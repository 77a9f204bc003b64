#pragma once

#include <string>

// Told the outcome of a request for an SMS code, before the requester's own block runs.
class SendAuthSMSDelegate {
  public:
    virtual ~SendAuthSMSDelegate() = default;
    virtual void whenSendAuthSMSSucceed(const std::string& authKey) = 0;
    virtual void whenSendAuthSMSFailed(const std::string& message) = 0;
};
