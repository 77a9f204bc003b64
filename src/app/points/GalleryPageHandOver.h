#pragma once

// A wallpaper of the gallery (`GalleryViewController`), opened from the list: its place in the
// list, and whether the tab bar stays hidden as on the list.
struct GalleryPageHandOver {
    long pageIndex = 0;
    bool hiddenTabBar = false;
};
