#pragma once

#include <string>

namespace localservice {

class Router;
class ServiceWorld;

// The service's official notices: GET "/notices/get/v1/<language>/<page>", 20 a page,
// newest first, with the number of notices of the language, and the site's how-to pages
// that notice bodies link to ("/howto/<page>"). Like every request the
// application signs with its key, it needs the "API-KEY" header: `apiKey` when the
// service was given one, else any key that is not empty.
class NoticeEndpoints {
  public:
    static constexpr long kPageSize = 20;

    static void install(Router& router, ServiceWorld& world, const std::string& apiKey);
    // Whether a request's key opens the notices.
    static bool acceptsKey(const std::string* key, const std::string& apiKey);
};

}  // namespace localservice
