/*
 * Maps the machine identifier to a type number, and that number to a display name, and limits
 * square pictures to a fixed side. The constructor runs the identifier through both mappings once;
 * the support mail text later reuses the stored name. The static mappings work on their argument
 * alone and need no shared helper.
 */
#include "app/support/LRVDeviceHelper.h"

#include <algorithm>
#include <string_view>

#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Machine.h"
#include "platform/foundation/Shared.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Indexed by the type number, so the order must match platformTypeForMachine. Entry 0 is null and
// must not be turned into a string; platformNameForMachine keeps to 1 to 13.
const char* const kNames[] = {
    nullptr,         "iPhone 3G",     "iPhone 3GS",   "iPhone 4",       "iPhone 4S",
    "iPhone 5",      "iPhone 5C",     "iPhone 5S",    "Unknown iPhone", "iPod touch 3G",
    "iPod touch 4G", "iPod touch 5G", "Unknown iPod", "Simulator",
};

// Compares with the limit's width only, as the limits are themselves square. With a 640 limit,
// 800x500 gives 500x500 and 1000x700 gives 640x640.
graphics::Size squareWithin(graphics::Size size, graphics::Size limit) {
    double side = std::min(size.width, size.height);
    return side < limit.width ? graphics::Size{side, side} : limit;
}

}  // namespace

LRVDeviceHelper& LRVDeviceHelper::sharedHelper() {
    return foundation::Shared<LRVDeviceHelper>::instance();
}

LRVDeviceHelper::LRVDeviceHelper() {
    const std::string machine = platform();
    platformType_ = platformTypeForMachine(machine);
    platformName_ = platformNameForMachine(machine);
    originalSize_ = {640, 640};
    editSize_ = {640, 640};
}

std::string LRVDeviceHelper::platform() {
    return foundation::machineIdentifier();
}

std::uint32_t LRVDeviceHelper::platformTypeForMachine(const std::string& m) {
    if (m == "iPhone1,2")
        return 1;
    if (m == "iPhone2,1")
        return 2;
    if (m == "iPhone3,1" || m == "iPhone3,2" || m == "iPhone3,3")
        return 3;
    if (m == "iPhone4,1")
        return 4;
    if (m == "iPhone5,1" || m == "iPhone5,2")
        return 5;
    if (m == "iPhone5,3" || m == "iPhone5,4")
        return 6;
    if (m == "iPhone6,1" || m == "iPhone6,2")
        return 7;
    if (startsWith(m, "iPod3"))
        return 9;
    if (startsWith(m, "iPod4"))
        return 10;
    if (startsWith(m, "iPod5"))
        return 11;
    // The general prefixes must follow the exact models and numbered iPods, or they would claim
    // them too. "iPhone7,2" matches no earlier row and ends here as 8, "Unknown iPhone".
    if (startsWith(m, "iPhone"))
        return 8;
    if (startsWith(m, "iPod"))
        return 12;
    // "i386" passes by its ending; "x86_64" ends in "64" and needs its own test.
    if (endsWith(m, "86") || m == "x86_64")
        return 13;
    return 0;
}

std::string LRVDeviceHelper::platformNameForMachine(const std::string& machine) {
    std::uint32_t type = platformTypeForMachine(machine);
    return type >= 1 && type <= 13 ? kNames[type] : machine;
}

graphics::Size LRVDeviceHelper::getOriginalImageSizeHighResolutionForSquare(
    graphics::Size size) const {
    return squareWithin(size, originalSize_);
}

graphics::Size LRVDeviceHelper::getEditImageSizeHighResolutionForSquare(graphics::Size size) const {
    return squareWithin(size, editSize_);
}

std::string LRVDeviceHelper::mailDefaultBody() const {
    return foundation::format("\napp ver:%@ device:%@ os:%@",
                              foundation::Bundle::main().bundleVersion(), platformName_,
                              LRVUtilities::systemVersionString());
}
