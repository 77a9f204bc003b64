#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/View.h"

class LRVProfileTabButton;

// The two-tab bar of a seller's profile (timeline, limited products), 320 × 44. A tap on
// a tab only calls the selection callback; the screen then selects it.
class LRVProfileTabView : public ui::View {
  public:
    using Selection = std::function<void(unsigned long tabType)>;
    static constexpr long kTabTagBase = 200;
    static constexpr const char* kGuidanceShownKey = "KEY_SHOW_GUIDANCE_DRID_LIMITED_TAB";

    static std::shared_ptr<LRVProfileTabView> initWithSelection(Selection selection);
    LRVProfileTabView();

    unsigned long selectedTabType() const { return selectedTabType_; }
    void setSelectedTabType(unsigned long type);
    void setBadgeNumber(std::int64_t number, unsigned long forTabType);
    std::shared_ptr<LRVProfileTabButton> tabButtonForType(unsigned long type);
    void showGuidance();
    void enumerateTabsWithBlock(
        const std::function<void(LRVProfileTabButton&, unsigned long)>& block);
    void updateTabViews();
    void setupProfileTabView();
    void layoutSubviews() override;

  private:
    unsigned long selectedTabType_ = 0;
    Selection selection_;
};
