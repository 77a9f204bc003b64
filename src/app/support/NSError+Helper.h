#pragma once

#include <string>
#include <string_view>

namespace foundation {
struct Error;
}

namespace Helper {

// The error's description without the " UserInfo=0x........ " address pieces.
std::string removeUserInfo(const foundation::Error& error);
// The same for a description already in text (one the platform or a log wrote).
std::string removeUserInfo(std::string_view description);

}  // namespace Helper
