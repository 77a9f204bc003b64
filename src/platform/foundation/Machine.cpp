#include "platform/foundation/Machine.h"

#include <sys/utsname.h>

#include "platform/foundation/Config.h"

namespace foundation {

std::string machineIdentifier() {
    if (auto configured = Config::shared().optionalString("device.machine");
        configured && !configured->empty()) {
        return *configured;
    }
    struct utsname names {};
    if (::uname(&names) != 0)
        return {};
    return names.machine;
}

}  // namespace foundation
