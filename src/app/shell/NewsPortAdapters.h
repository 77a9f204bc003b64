#pragma once

struct NewsPorts;

// The news feature's ports on the real managers and the application, with the shared member,
// overlay, usage log and follows. Each call reaches the shared object of that moment (tests
// replace them between cases).
class NewsPortAdapters {
  public:
    static NewsPorts make();
};
