#pragma once

struct AccountPorts;

// The account feature's ports on the signed-in account's details, the networks' sessions, the
// registration and rewards, and the ports every feature shares.
// Each call reaches the shared object of that moment (tests replace them between cases).
class AccountPortAdapters {
  public:
    static AccountPorts make();
};
