#pragma once

#include <stdexcept>
#include <string>

namespace localservice {

// A refusal of the service: the error code of its envelope ("err." and three digits) and
// the HTTP status it goes with. Handlers throw it; the service answers it in the envelope.
class ServiceError : public std::runtime_error {
  public:
    ServiceError(int code, std::string message, int httpStatus = 200);

    int code() const { return code_; }
    int httpStatus() const { return httpStatus_; }
    // "err.032"
    std::string codeText() const;

    // The codes this service answers with.
    static constexpr int kBadRequest = 1;
    static constexpr int kFacebookIdentityTaken = 3;
    static constexpr int kTwitterIdentityTaken = 4;
    static constexpr int kLoginFailed = 4;
    static constexpr int kUserNameTaken = 5;
    static constexpr int kPostNotFound = 28;
    static constexpr int kTokenExpired = 32;
    static constexpr int kTokenUnknown = 37;
    static constexpr int kCommentNotFound = 38;
    static constexpr int kUserNotFound = 40;
    static constexpr int kFacebookAuthFailed = 42;
    static constexpr int kDeviceNotActivated = 45;
    static constexpr int kEmailNotVerified = 66;
    static constexpr int kTwitterAuthFailed = 57;
    static constexpr int kTextTooLong = 75;
    static constexpr int kPhotoRefused = 77;
    static constexpr int kNotAllowed = 79;
    static constexpr int kTwitterNotLinked = 96;
    static constexpr int kFacebookNotLinked = 97;
    static constexpr int kNotLoggedIn = 108;
    static constexpr int kMailTokenExpired = 138;
    static constexpr int kAddressOrPasswordInvalid = 139;
    // The world answers only the programs of the person it belongs to: another user's program
    // is told so at the gate, for every route that reads or acts for a member.
    static constexpr int kOwnersOnly = 403;
    static constexpr int kNotFound = 404;
    // Refused at once because too much waits already; the HTTP status is the same.
    static constexpr int kBusy = 503;
    static constexpr const char* kBusyMessage = "the service is busy: try again in a moment";

  private:
    int code_;
    int httpStatus_;
};

}  // namespace localservice
