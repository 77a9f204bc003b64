#pragma once

struct PointsPorts;

// The points feature's ports on the real account, usage log, settings and application.
// Each call reaches the shared object of that moment (tests replace them between cases).
class PointsPortAdapters {
  public:
    static PointsPorts make();
};
