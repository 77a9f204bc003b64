#pragma once

class CommonDataManager;

// Told when a list keeper has dropped its data (a change of member, or a reset).
class CommonDataManagerObserver {
  public:
    virtual ~CommonDataManagerObserver() = default;
    virtual void commonDataManagerDidClearAllData(CommonDataManager& manager) = 0;
};
