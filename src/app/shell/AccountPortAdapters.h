#pragma once

struct AccountPorts;

// The account feature's ports on the real account, the networks' sessions and the usage log.
// Each call reaches the shared object of that moment (tests replace them between cases).
class AccountPortAdapters {
  public:
    static AccountPorts make();
};
