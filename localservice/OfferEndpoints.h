#pragma once

#include <filesystem>

namespace localservice {

class Router;
class ServiceWorld;

// The point offers of the local world: a welcome bonus every member can collect at once,
// offers of several categories whose page, once visited, makes them collectable, and one
// app-install offer. Collected points go to the member's balance, which the shop spends.
//
// The app-install offer's store page stands in for the desktop's software store: its
// Install button installs the promoted application on the desktop the service runs on, by
// writing the application's desktop entry (which declares the URL scheme the offer names)
// into `applications`. Without that folder the page says it cannot install.
class OfferEndpoints {
  public:
    static constexpr const char* kPuzzleEntryName = "lirvane-puzzle.desktop";

    static void install(Router& router, ServiceWorld& world,
                        std::filesystem::path applications = {});
};

}  // namespace localservice
