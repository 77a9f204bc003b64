#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/Geometry.h"

namespace foundation {
template <class T>
class Shared;
}

// The device model as a type number and a display name (for support mails), and the
// square picture sizes. Its values are read once, when the shared helper is made.
class LRVDeviceHelper {
  public:
    static LRVDeviceHelper& sharedHelper();

    const std::string& platformName() const { return platformName_; }
    std::uint32_t platformType() const { return platformType_; }
    graphics::Size highResolutionOriginalSizeForSquare() const { return originalSize_; }
    graphics::Size highResolutionEditSizeForSquare() const { return editSize_; }

    // The machine identifier ("iPhone6,1"; the machine's own name elsewhere).
    static std::string platform();
    // The rows of the device table, tried top to bottom: a type number, 0 when none fits.
    static std::uint32_t platformTypeForMachine(const std::string& machine);
    // The table's name for types 1 to 13, else the identifier itself.
    static std::string platformNameForMachine(const std::string& machine);

    graphics::Size getOriginalImageSizeHighResolutionForSquare(graphics::Size size) const;
    graphics::Size getEditImageSizeHighResolutionForSquare(graphics::Size size) const;
    // "\napp ver:<build version> device:<name> os:<system version>".
    std::string mailDefaultBody() const;

  private:
    friend class foundation::Shared<LRVDeviceHelper>;
    LRVDeviceHelper();

    std::uint32_t platformType_ = 0;
    std::string platformName_;
    graphics::Size originalSize_;
    graphics::Size editSize_;
};
