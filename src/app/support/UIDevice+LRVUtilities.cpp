/*
 * Turns a dotted version text, the device's own or a given one, into one float for comparing.
 */
#include "app/support/UIDevice+LRVUtilities.h"

#include "app/support/NSString+LRVUtilities.h"
#include "platform/foundation/Version.h"

namespace LRVUtilities {

float floatSystemVersion() {
    return versionStringToFloat(systemVersionString());
}

float versionStringToFloat(std::string_view text) {
    return foundation::version::toFloat(text);
}

}  // namespace LRVUtilities
