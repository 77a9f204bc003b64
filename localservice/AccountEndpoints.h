#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// Devices, members and their tokens: the device's legacy token, activation, sign-up and
// the logins, the token server, the account's settings, profile edits and links, logout
// and reset, and the e-mail and questionnaire requests.
class AccountEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
