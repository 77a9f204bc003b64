#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The service's points programme, as far as the local world keeps it: action incentives
// and shop product lists (the point offers are OfferEndpoints').
class ProgrammeEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
