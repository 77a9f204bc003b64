#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // An incentive wallpaper the member has completed, and when (the first of its incentives).
    struct Completed {
        int identifier;
        const char* name;
        int action;  // the incentive's action code that completed it
        double created;
    };
    // The member's completed incentive wallpapers, each once, oldest first.
    static std::vector<Completed> completedWallpapers(ServiceWorld& world, std::int64_t member);
    // The group the incentive wallpapers are in, and a wallpaper's small picture.
    static constexpr int kIncentiveGroup = 1;
    static std::string thumbnailURL(const std::string& baseURL, int wallpaper);
};

}  // namespace localservice
