#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace Helper {

// The error's description without the " UserInfo=0x........ " address pieces.
std::string removeUserInfo(const foundation::Error& error);

}  // namespace Helper
