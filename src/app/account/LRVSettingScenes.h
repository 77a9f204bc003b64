#pragma once

struct AccountPorts;

// The scenes of the settings: the members' settings menu and its pages in
// "UserSettingStoryboard", the terms views in "SettingStoryboard" and the support menu
// and its pages in "MainStoryboard", with their segues.
class LRVSettingScenes {
  public:
    // Registers every scene once (again after the registry was reset).
    static void registerScenes(const AccountPorts& ports);
};
