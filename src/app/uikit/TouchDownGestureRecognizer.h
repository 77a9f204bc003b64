#pragma once

#include "platform/ui/GestureRecognizer.h"

// Fires as soon as a finger touches its view; moving or lifting the finger afterwards
// only fails it.
class TouchDownGestureRecognizer : public ui::GestureRecognizer {
  public:
    bool isDiscrete() const override { return true; }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
};
