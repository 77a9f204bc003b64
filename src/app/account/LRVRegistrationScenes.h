#pragma once

struct AccountPorts;

// The registration screens in the storyboard "Registration": each screen, the flows that
// start on them (`LRVRegistrationNavigationController` by view type) and their segues.
struct LRVRegistrationScenes {
    // Registered once (again after the registry was reset); the sign-in screens get `ports`.
    static void registerStoryboard(const AccountPorts& ports);
};
