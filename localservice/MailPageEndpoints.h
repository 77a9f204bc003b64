#pragma once

#include <string>

namespace localservice {

class Router;

// What a confirmation or password-reset mail leads to. Its link is an address of the program
// (`programLink`): every local user may read the addresses a mail reader hands to the desktop,
// so the mail's token does nothing on its own; the member types the password in their own
// program, which sends it with the token as the member's other requests go. The page earlier
// mails linked to is kept only to say so.
class MailPageEndpoints {
  public:
    static void install(Router& router);
    // The program's address for the mail of `purpose` ("register", "change" or "reset") with
    // `token`: the action of the mail's button named after the purpose, and the token.
    static std::string programLink(const std::string& purpose, const std::string& token);
};

}  // namespace localservice
