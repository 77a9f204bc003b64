#pragma once

struct SharePorts;

// The share screens' ports wired to the own service, the networks' managers, the account,
// the incentive registry, the wallpapers' release, the application's metadata and the usage log.
class SharePortAdapters {
  public:
    static SharePorts make();
};
