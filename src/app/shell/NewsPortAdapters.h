#pragma once

struct NewsPorts;

// The news feature's ports on the real managers, account, settings, overlay and usage log.
// Each call reaches the shared object of that moment (tests replace them between cases).
class NewsPortAdapters {
  public:
    static NewsPorts make();
};
