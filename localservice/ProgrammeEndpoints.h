#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The service's points programme, as far as the local world keeps it: action incentives,
// the point balance and offers, shop product lists.
class ProgrammeEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
