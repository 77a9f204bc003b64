#pragma once

#include <string>

namespace localservice {

class Router;
class ServiceWorld;

// The service's official notices: GET "/notices/get/v1/<language>/<page>", 20 a page,
// newest first, with the number of notices of the language, and the site's how-to pages
// that notice bodies link to ("/howto/<page>"). Like every request the
// application signs with its key, it needs the "API-KEY" header (its route declares it):
// the service's key when it was given one, else any key that is not empty.
class NoticeEndpoints {
  public:
    static constexpr long kPageSize = 20;

    static void install(Router& router, ServiceWorld& world);
    // Whether a request's key is the application's (`apiKey`; any key when that is empty).
    static bool acceptsKey(const std::string* key, const std::string& apiKey);
};

}  // namespace localservice
