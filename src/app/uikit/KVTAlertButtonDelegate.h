#pragma once

#include "platform/graphics/Geometry.h"

class KVTAlertButton;

// Told when an alert button has resized itself to its background image.
class KVTAlertButtonDelegate {
  public:
    virtual ~KVTAlertButtonDelegate() = default;
    virtual void alertButton(KVTAlertButton& alertButton, const graphics::Rect& didChangeFrame) {}
};
