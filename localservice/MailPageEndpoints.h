#pragma once

#include <string>

namespace localservice {

class Router;
class ServiceWorld;

// The page a confirmation or password-reset mail links to: it shows the address and
// takes the password; sent, it confirms the address (a registration or an address
// change) and sets the member's password, once per mail.
class MailPageEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
    // The page of the mail with `token`, under the service's address.
    static std::string pageURL(const ServiceWorld& world, const std::string& token);
};

}  // namespace localservice
