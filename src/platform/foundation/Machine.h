#pragma once

#include <string>

namespace foundation {

// The hardware model identifier of the device: the setting "device.machine" when it names
// one (a phone model such as "iPhone7,2"), else the machine name the kernel reports
// (uname, such as "x86_64"); "" when neither gives one.
std::string machineIdentifier();

}  // namespace foundation
