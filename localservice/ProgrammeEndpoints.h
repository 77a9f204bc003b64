#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The service's notices and its points programme, as far as the local world keeps them:
// official notices, action incentives, shop product lists (the point offers are
// OfferEndpoints'), and the telephone verification host.
class ProgrammeEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
