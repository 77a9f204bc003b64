#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Json.h"

namespace testsupport {

class StandInService;

// A PNG of one colour, drawn in code.
std::string drawnPNG(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha = 255);
// 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);
// A filter package: `pictures` PNGs of `side` pixels in each of N/11/normal, N/11/face,
// N/34/normal and N/34/face.
std::string filterPackage(const std::string& directoryName, int pictures = 2, int side = 64);
// A thumbnail pack: P/<name> for each name.
std::string thumbnailPack(const std::string& packName, const std::vector<std::string>& fileNames);

// The filter files of cloud storage on a stand-in service's storage endpoint: the filter
// list, packages, thumbnail packs, the alert file and alert pictures.
class FilterStorage {
  public:
    static constexpr const char* kListPath = "/lirvane-filters/newFilters_v7.json";
    static constexpr const char* kAlertPath = "/lirvane-filters/filter_alert.json";

    explicit FilterStorage(StandInService& service) : service_(service) {}

    // The URL of a path on the storage endpoint.
    std::string url(const std::string& path) const;
    // Serves the bytes at the path and returns its URL.
    std::string serve(const std::string& path, std::string bytes,
                      const std::string& contentType = "application/zip");
    std::string servePackage(const std::string& directoryName, std::string archive);
    std::string servePack(const std::string& packName, std::string archive);
    void serveList(const Json& list);
    void serveAlerts(const Json& file);

    // A list entry of a downloadable filter whose package (pictures drawn in code) and
    // thumbnail pack ("<N>_thumbs.zip" holding "<N>_thumb.png") are served here.
    Json downloadableFilter(std::int64_t identifier, const std::string& directoryName,
                            std::int64_t version = 1);
    // What lirvane-standin serves: a list of the built-in filters and two downloadable
    // ones, their packages and packs, and an alert about the newest.
    void serveSamples();

  private:
    StandInService& service_;
};

}  // namespace testsupport
