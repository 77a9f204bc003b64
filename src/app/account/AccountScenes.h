#pragma once

struct AccountPorts;

// The account feature's one registry: the settings menu and its pages, the member's
// account settings, the e-mail pages, the account refresh and recovery, the inquiries and
// the registration flows, each scene with its segues and hand-overs.
class AccountScenes {
  public:
    // Each screen the scenes make gets `ports`; registers nothing registered already.
    static void registerScenes(const AccountPorts& ports);
};
