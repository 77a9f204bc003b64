#pragma once

struct FiltersPorts;

// The filters feature's ports on the real filter manager, incentives and usage log. Each call
// reaches the shared object of that moment (tests replace them between cases).
class FiltersPortAdapters {
  public:
    static FiltersPorts make();
};
