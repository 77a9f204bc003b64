#pragma once

#include "platform/foundation/Base64.h"
#include "platform/security/Bytes.h"

namespace security {

// Base64 lives in the foundation (property lists and data URLs need it below this layer);
// the security layer knows it under its own name too.
using Base64 = foundation::Base64;

}  // namespace security
