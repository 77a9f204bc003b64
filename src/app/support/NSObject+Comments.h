#pragma once

#include <optional>
#include <string>

namespace graphics {
class Font;
}

// When posts, comments and notifications were made, as short relative texts (minutes or
// hours ago, yesterday, a weekday, a date), from the localized texts
// "SNS_CREATED_TIME_TYPE_1" to "_7" and "SNS_CREATED_TIME_WEEKDAY_1" to "_7". Dates are
// seconds since 1970.
namespace Comments {

std::string dateStringWithDateString(double date);
std::string notificationDateStringWithDate(double date);
// Whether the date falls on the current local day, or on the one before. Both days are
// counted with the system time zone's present offset from GMT.
bool isToday(double date);
bool isYesterday(double date);
// The height of the text wrapped within the width (at most 20000 points); 0 for no text.
double labelHeightWithContents(const std::optional<std::string>& contents, double withWidth,
                               const graphics::Font& withFont);

}  // namespace Comments
