#pragma once

// What the main tab view tells about taps. Whether a tab may be selected is asked only of
// a delegate that answers it; the default selects every tab.
class LRVMainTabViewDelegate {
  public:
    virtual ~LRVMainTabViewDelegate() = default;
    virtual void tabViewDidSelectCamera() = 0;
    virtual void tabViewDidSelectMenuIndex(unsigned long index) = 0;
    virtual bool tabViewShouldSelectMenuIndex(unsigned long index) { return true; }
    // Never asked by the tab view.
    virtual bool tabViewShouldSelectLirvane() { return true; }
};
