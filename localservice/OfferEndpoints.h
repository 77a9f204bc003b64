#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The point offers of the local world: a welcome bonus every member can collect at once,
// offers of several categories whose page, once visited, makes them collectable, and one
// app-install offer. Collected points go to the member's balance, which the shop spends.
class OfferEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
