#pragma once

struct FriendsPorts;

// The friend search's ports on the real service, account and usage log. Each call reaches the
// shared object of that moment (tests replace them between cases).
class FriendsPortAdapters {
  public:
    static FriendsPorts make();
};
