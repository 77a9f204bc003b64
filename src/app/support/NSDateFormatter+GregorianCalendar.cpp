/*
 * Gives callers one place to obtain the platform's Gregorian date formatter.
 */
#include "app/support/NSDateFormatter+GregorianCalendar.h"

namespace GregorianCalendar {

foundation::DateFormatter initWithGregorianCalendar() {
    return foundation::DateFormatter::gregorian();
}

}  // namespace GregorianCalendar
