#pragma once

#include <functional>

// The points feature's scenes that other features open, and what they hand them.
struct PointsHandOvers {
    // The reward items, the storyboard's initial scene: a navigation controller whose
    // root is `LRVRewardItemsViewController`.
    static constexpr const char* kRewardStoryboard = "Reward";
    static constexpr const char* kRewardItemsIdentifier = "LRVRewardItemsViewController";
    static constexpr const char* kIncentiveWallpapersStoryboard = "UserSettingStoryboard";
    static constexpr const char* kIncentiveWallpapersIdentifier = "SettingIncentiveWallpapers";
};

// The reward items (`LRVRewardItemsViewController`): what follows once the user has used
// points on an item.
struct RewardItemsHandOver {
    std::function<void()> pointUseHandler;
};

// A reward-wallpaper group's screen (`SettingIncentiveWallpapersViewController`).
struct IncentiveWallpaperGroupHandOver {
    long wgIdentifier = 0;
};
