#pragma once

#include <string>

#include "Router.h"

namespace localservice {

// A page of this world as the application's web views (and a phone's browser) show it:
// laid out at the width of the screen it is shown on, not at a desktop's width shrunk to fit
// (which a phone's web view does to a page that does not say otherwise), its text at the
// size of the site's own pages. Every page the service writes is one.
class WorldPage {
  public:
    // The whole document: `title` (plain text, escaped here) heads it, `content` (HTML the
    // caller wrote, members' words escaped) is its body.
    static std::string document(const std::string& title, const std::string& content);
    static ServiceAnswer answer(const std::string& title, const std::string& content,
                                int status = 200);
};

}  // namespace localservice
