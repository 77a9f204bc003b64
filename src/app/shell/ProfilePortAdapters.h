#pragma once

struct ProfilePorts;

// The profile feature's ports on the real account, block list, profiles, relations, overlay
// and usage log. Each call reaches the shared object of that moment (tests replace them
// between cases).
class ProfilePortAdapters {
  public:
    static ProfilePorts make();
};
