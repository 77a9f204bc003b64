#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

// A row of segments, one selected. A tap on another segment selects it and sends
// value-changed; setting the selection in code sends nothing.
class SegmentedControl : public Control {
  public:
    static constexpr long kNoSegment = -1;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& items);

    long numberOfSegments() const { return static_cast<long>(titles_.size()); }
    void insertSegmentWithTitle(const std::string& title, long atIndex, bool animated = false);
    void removeSegmentAtIndex(long segment, bool animated = false);
    void removeAllSegments();
    std::optional<std::string> titleForSegmentAtIndex(long segment) const;
    void setTitle(const std::string& title, long forSegmentAtIndex);
    void setImage(const graphics::Image& image, long forSegmentAtIndex);
    graphics::Image imageForSegmentAtIndex(long segment) const;
    bool isEnabledForSegmentAtIndex(long segment) const;
    void setEnabled(bool enabled, long forSegmentAtIndex);
    using Control::setEnabled;

    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }

    // The segment under a point of the control.
    long segmentAtPoint(Point point) const;
    void endTrackingWithTouch(Touch* touch, const Event* event) override;
    Size sizeThatFits(Size size) override;
    // A rounded outline in the tint colour split into equal segments, each with its title
    // centred; the selected one filled.
    void drawRect(const Rect& rect) override;

  private:
    std::vector<std::string> titles_;
    std::vector<graphics::Image> images_;
    std::vector<bool> enabled_;
    long selected_ = kNoSegment;
    bool momentary_ = false;
};

}  // namespace ui
