#pragma once

struct FriendsPorts;

// The phone verification's scenes of "SettingStoryboard" ("AuthSMS" and what follows it)
// and their segues, handing the ports to the screens it makes.
class PhoneVerificationScenes {
  public:
    static void registerScenes(const FriendsPorts& ports);
};
