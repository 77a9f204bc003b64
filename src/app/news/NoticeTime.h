#pragma once

#include <optional>
#include <string>

// The time of an official notice: the service writes "yyyy-MM-dd HH:mm:ss.SSS" in GMT, the
// rows show "yy/MM/dd HH:mm" in the device's time zone.
namespace NoticeTime {

// Seconds since 1970; nothing for a text of another form.
std::optional<double> dateFromString(const std::string& timestamp);
std::string displayText(double date);

}  // namespace NoticeTime
