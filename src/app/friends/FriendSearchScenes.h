#pragma once

struct FriendsPorts;

// The friend search's scenes of "UserSettingStoryboard" and their segues: the feature's one
// registry, handing the ports to the screens it makes.
class FriendSearchScenes {
  public:
    static void registerScenes(const FriendsPorts& ports);
};
