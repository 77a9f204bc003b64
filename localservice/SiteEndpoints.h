#pragma once

namespace localservice {

class Router;

// The product's web site in the local world: its home page (which the application's
// online check reads) and the terms of use, whose policy and account-refresh links the
// application handles itself.
class SiteEndpoints {
  public:
    static void install(Router& router);
};

}  // namespace localservice
