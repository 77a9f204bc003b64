/*
 * Runs one input through four exercises in turn: the raw bytes go to the entry-name checks and the
 * unpacker, then, if they parse as JSON, to the filter list and the alerts. Return values are
 * mostly discarded, so trouble shows as a crash or as the trap in exerciseArchive. The archive
 * step writes below the sandbox's tmp folder, so the sandbox has to point to a throw-away place
 * before the first input.
 */
#pragma once

// One fuzz input: the zip entry checks and the unpacking of filter packages and thumbnail
// packs, the filter-list JSON into the filter models, their archive and the merge, and
// the filter-alert file. The libFuzzer program and the corpus test both call
// fuzzOneInput.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/camera/FiltersAlertManager.h"
#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/kits/ZipArchive.h"

namespace filtersfuzz {

inline void exerciseEntryNames(std::string_view text) {
    (void)kits::ZipArchive::isSafePathComponent(text);
    std::size_t start = 0;
    // The bound is inclusive so that an empty last line is checked too: "a\n" gives "a", then ""
    // at start 2, and start 3 ends the loop. Empty input still gets one pass.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        (void)kits::ZipArchive::isSafeEntryName(line, "pack");
        // The line's own first segment serves as the expected folder here, so "a/../b" is also
        // asked with "a" and not just with "pack".
        const std::size_t slash = line.find('/');
        if (slash != std::string_view::npos)
            (void)kits::ZipArchive::isSafeEntryName(line, line.substr(0, slash));
        start = end + 1;
    }
}

// The bytes as an archive, unpacked with small limits into a scratch folder that is
// checked to hold everything written.
inline void exerciseArchive(const std::uint8_t* data, std::size_t size) {
    // The size test comes first, which keeps the two reads in range; inputs without the "PK" mark
    // cost no disk work.
    if (size < 4 || data[0] != 'P' || data[1] != 'K')
        return;
    namespace fs = std::filesystem;
    // The folder name is fixed, so leftovers of an earlier input must go first or the walk below
    // would count them as this one's output.
    const fs::path scratch = foundation::Sandbox::tmp() / "fuzz-zip";
    std::error_code ec;
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch / "out", ec);
    const fs::path archive = scratch / "input.zip";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // unpacker opens the file.
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kits::ZipLimits limits;
    limits.maximumEntries = 64;
    limits.maximumEntryBytes = 1 << 20;
    limits.maximumArchiveBytes = 4 << 20;
    (void)kits::ZipArchive::unzipFileAtPath(archive, scratch / "out", "pack", limits);
    for (auto it = fs::recursive_directory_iterator(scratch / "out", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(scratch / "out");
        // For out/pack/a the relative path is pack/a, whose first part passes; out/b gives "b" and
        // traps.
        if (it->is_symlink() || relative.empty() || *relative.begin() != "pack") {
            __builtin_trap();  // something landed outside the top folder
        }
    }
    fs::remove_all(scratch, ec);
}

inline void exerciseList(const Json& document) {
    FiltersManager::FilterList list;
    if (const Json* entries = foundation::json::get(document, "filters");
        foundation::json::isArray(entries)) {
        for (const Json& entry : *entries) {
            if (auto filter = LirvaneFilter::initWithDictionary(entry))
                list.push_back(std::move(filter));
        }
    }
    if (list.empty())
        return;
    auto data =
        foundation::KeyedArchiver::archivedDataWithRootObject(foundation::ArchiveValue(list));
    if (auto back = foundation::KeyedUnarchiver::unarchiveObjectWithData(data))
        (void)back->objectsAs<LirvaneFilter>();
    // The same filters in opposite order make each merge meet every entry in both lists, mostly at
    // differing positions.
    FiltersManager::FilterList reversed(list.rbegin(), list.rend());
    (void)FiltersManager::mergedFilters(list, reversed, true);
    (void)FiltersManager::mergedFilters(reversed, list, false);
    (void)FiltersManager::indexOfOriginalFilterWithinAnyFilters(list);
    auto& manager = FiltersManager::sharedManager();
    for (const auto& filter : list) {
        (void)FiltersManager::hasValidPackage(*filter);
        (void)manager.isDownloadFilter(*filter);
        (void)manager.isDownloadFiltersThumbnails(*filter);
        (void)filter->directoryPath();
    }
}

inline void exerciseAlerts(const Json& document) {
    const Json* alerts = foundation::json::get(document, "alerts");
    if (!foundation::json::isArray(alerts))
        return;
    // Elements are passed on unchecked, so a number or a null in place of an alert object reaches
    // both calls.
    for (const Json& alert : *alerts) {
        (void)FiltersAlertManager::messageAtSelectLocaleFromAlert(alert);
        (void)FiltersAlertManager::checkAlertTimeWithStarDateString(
            foundation::json::optionalString(alert, "startDate"),
            foundation::json::optionalString(alert, "endDate"));
    }
}

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    exerciseEntryNames(text);
    exerciseArchive(data, size);
    if (auto document = foundation::json::parse(text)) {
        exerciseList(*document);
        exerciseAlerts(*document);
    }
    return 0;
}

}  // namespace filtersfuzz
