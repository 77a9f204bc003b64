#pragma once

// What other features hand the account's screens, and the names of the account's scenes
// they open.

// The first screen of a registration flow (`LRVRegistrationNavigationController`): the
// view type the flow was opened from, for its stamps.
struct RegistrationFlowHandOver {
    long previousViewType = 0;
};

// The settings menu (`SettingTileViewController`, the other tab's root): a reward-wallpaper
// group to open once, at its next appearance.
struct WallpaperGroupHandOver {
    long wgIdentifier = 0;
};
