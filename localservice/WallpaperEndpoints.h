#pragma once

#include <string>

namespace localservice {

class Router;
class ServiceWorld;

// The wallpapers of the local world: the incentive wallpaper groups (each wallpaper
// completed by one of the member's incentives), the official gallery list, and the
// pictures of both, drawn by the program.
class WallpaperEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world);
    // A JPEG of the program's own: a two-colour gradient with a disc, its hue by number.
    static std::string drawnPicture(int number, int width, int height);
};

}  // namespace localservice
