#pragma once

#include <memory>

#include "platform/ui/View.h"

// A container that shows one view at a time and cuts to the next one.
class LRVTransitionView : public ui::View {
  public:
    using ui::View::View;

    // Type 0 cuts to `toView`; other types do nothing.
    void transition(unsigned long type, const std::shared_ptr<ui::View>& toView);
    void cutInTransitionWithToView(const std::shared_ptr<ui::View>& toView);

    std::shared_ptr<ui::View> shownView() const { return shownView_; }

  private:
    std::shared_ptr<ui::View> shownView_;
};
