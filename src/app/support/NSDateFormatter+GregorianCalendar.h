#pragma once

#include "platform/foundation/DateFormatter.h"

namespace GregorianCalendar {

// A formatter with the Gregorian calendar, the neutral system locale and the system zone.
foundation::DateFormatter initWithGregorianCalendar();

}  // namespace GregorianCalendar
