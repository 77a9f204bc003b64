#pragma once

// The friend search's scenes of "UserSettingStoryboard" and their segues.
class FriendSearchScenes {
  public:
    static void registerScenes();
};
