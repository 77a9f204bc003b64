/*
 * Turns the raw strut values of panels into bands along the screen's edges, then trims a monitor's
 * rectangle by the bands that reach it. Strut::fromProperty reads one panel's values, and of()
 * moves the monitor's four edges inward past each band, then cuts the result to the announced
 * area. Either cut is given up when it would leave nothing. No state is kept between calls.
 */
#include "platform/display/WorkArea.h"

#include <algorithm>

namespace display {

std::optional<WorkArea::Strut> WorkArea::Strut::fromProperty(
    const std::vector<unsigned long>& values, ui::Size screen) {
    // The count also picks the layout: the first four values mean the same in both forms, and only
    // twelve carry the bands' ends.
    if (values.size() != 12 && values.size() != 4)
        return std::nullopt;
    // Another program's word: within the screen.
    const auto across = [&](unsigned long v) { return std::min(double(v), screen.width); };
    const auto down = [&](unsigned long v) { return std::min(double(v), screen.height); };
    Strut strut;
    strut.left = across(values[0]);
    strut.right = across(values[1]);
    strut.top = down(values[2]);
    strut.bottom = down(values[3]);
    if (values.size() == 4) {
        // The older form reserves the whole of each edge.
        strut.leftEnd = strut.rightEnd = screen.height - 1;
        // Ends are included, so on a screen 1920 wide the last column is 1919; the starts stay at
        // their default 0.
        strut.topEnd = strut.bottomEnd = screen.width - 1;
        return strut;
    }
    // Bands at the left and right run over rows and are clamped to the height; those at the top
    // and bottom run over columns and are clamped to the width.
    strut.leftStart = down(values[4]);
    strut.leftEnd = down(values[5]);
    strut.rightStart = down(values[6]);
    strut.rightEnd = down(values[7]);
    strut.topStart = across(values[8]);
    strut.topEnd = across(values[9]);
    strut.bottomStart = across(values[10]);
    strut.bottomEnd = across(values[11]);
    return strut;
}

namespace {

// Whether the band from `start` to `end` (both included) meets the band of `from` and `length`.
bool overlaps(double start, double end, double from, double length) {
    // `end` is included but from + length is not: a band over 0 to 1079 misses a monitor starting
    // at 1080. A band whose end lies before its start meets nothing.
    return end >= start && start < from + length && end >= from;
}

}  // namespace

ui::Rect WorkArea::of(ui::Rect monitor, ui::Size screen, const std::vector<Strut>& struts,
                      std::optional<ui::Rect> announced) {
    double left = monitor.x(), top = monitor.y(), right = monitor.maxX(), bottom = monitor.maxY();
    for (const Strut& strut : struts) {
        // A reservation counts on the monitor it lies on: its band reaches into the monitor and
        // runs beside it.
        if (strut.left > monitor.x() &&
            overlaps(strut.leftStart, strut.leftEnd, monitor.y(), monitor.height()))
            left = std::max(left, strut.left);
        // Struts count from the edge of the whole screen, not the monitor's. With a screen 3840
        // wide, a right strut of 60 puts the limit at 3780, which leaves a monitor over 0 to 1920
        // alone.
        if (screen.width - strut.right < monitor.maxX() &&
            overlaps(strut.rightStart, strut.rightEnd, monitor.y(), monitor.height()))
            right = std::min(right, screen.width - strut.right);
        if (strut.top > monitor.y() &&
            overlaps(strut.topStart, strut.topEnd, monitor.x(), monitor.width()))
            top = std::max(top, strut.top);
        if (screen.height - strut.bottom < monitor.maxY() &&
            overlaps(strut.bottomStart, strut.bottomEnd, monitor.x(), monitor.width()))
            bottom = std::min(bottom, screen.height - strut.bottom);
    }
    // Once the edges meet or cross, the whole monitor is used and the other struts on it are
    // dropped too. A left strut of 1980 on a monitor over 0 to 1920 does this.
    ui::Rect area =
        right > left && bottom > top ? ui::Rect(left, top, right - left, bottom - top) : monitor;
    // The announced area may span several monitors, so only its overlap with this one counts;
    // without an overlap it is ignored.
    if (announced) {
        const ui::Rect within = ui::RectIntersection(area, *announced);
        if (!ui::RectIsNull(within) && !within.empty())
            area = within;
    }
    return area;
}

}  // namespace display
