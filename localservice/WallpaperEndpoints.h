#pragma once

namespace localservice {

class Router;
class ServiceWorld;

// The wallpapers of the local world: the incentive wallpaper groups (each wallpaper
// completed by one of the member's incentives), the official gallery list, and the
// pictures of both, drawn by the program.
class WallpaperEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
};

}  // namespace localservice
