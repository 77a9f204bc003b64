#pragma once

#include <string>

namespace foundation {

// A new random (version 4) UUID as upper-case 8-4-4-4-12 text.
std::string uuidString();

}  // namespace foundation
