#pragma once

struct PointsPorts;

// The points feature's scene registry: a wallpaper group with its detail, the wallpaper
// gallery with its pages and the reward offers, each in its storyboard and each screen built
// with the ports.
namespace PointsScenes {
void registerScenes(const PointsPorts& ports);
}  // namespace PointsScenes
