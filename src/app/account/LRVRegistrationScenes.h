#pragma once

// The registration screens in the storyboard "Registration": each screen, the flows that
// start on them (`LRVRegistrationNavigationController` by view type) and their segues.
struct LRVRegistrationScenes {
    // Registered once (again after the registry was reset).
    static void registerStoryboard();
};
