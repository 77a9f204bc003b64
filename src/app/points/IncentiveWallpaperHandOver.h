#pragma once

// One wallpaper of a reward group (`SettingIncentiveWallpapersDetailViewController`), opened
// from the group: the group and the wallpaper.
struct IncentiveWallpaperHandOver {
    long wgIdentifier = 0;
    long wIdentifier = 0;
};
