#pragma once

#include <string>

#include "platform/foundation/Json.h"

namespace localservice {

class Router;

// The product's web site in the local world: its home page (which the application's
// online check reads), the page on how photos are handled that the privacy policy leads
// to, and the terms of use, whose policy and account-refresh links the
// application handles itself; and the example users of the read-only news with the
// pictures drawn for them.
class SiteEndpoints {
  public:
    static void install(Router& router);
    // The settings' "romNoticeCelebrities": example users whose pictures this service
    // serves under `baseURL`.
    static Json romNoticeCelebrities(const std::string& baseURL);
};

}  // namespace localservice
