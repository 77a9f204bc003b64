#pragma once

// The phone verification's scenes of "SettingStoryboard" ("AuthSMS" and what follows it)
// and their segues.
class PhoneVerificationScenes {
  public:
    static void registerScenes();
};
