#include "support/FilterStorage.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/security/Digest.h"
#include "support/StandInService.h"
#include "support/ZipWriter.h"

namespace testsupport {

std::string drawnPNG(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha) {
    graphics::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.pixel(x, y);
            // A gentle gradient, so that the pictures are not trivially compressible.
            pixel[0] = static_cast<std::uint8_t>((red + x) & 0xff);
            // The mask wraps instead of clamping: green 250 at y = 10 gives 260 & 255 = 4.
            pixel[1] = static_cast<std::uint8_t>((green + y) & 0xff);
            pixel[2] = blue;
            pixel[3] = alpha;
        }
    }
    const auto bytes = graphics::encodePNG(image);
    return std::string(bytes.begin(), bytes.end());
}

std::string md5Hex(std::string_view bytes) {
    return security::Digest::md5Hex(bytes);
}

std::string filterPackage(const std::string& directoryName, int pictures, int side) {
    ZipWriter zip;
    zip.addFolder(directoryName);
    // The seed runs on across the four folders, so that pictures with the same file name differ
    // from folder to folder. With two pictures a folder, N/11/normal gets seeds 0 and 1, N/11/face
    // 2 and 3, N/34/normal 4 and 5, N/34/face 6 and 7. The casts below keep the low byte: seed 7
    // gives red 280 - 256 = 24 and green 91.
    int seed = 0;
    for (const char* aspect : {"11", "34"}) {
        for (const char* variant : {"normal", "face"}) {
            const std::string folder = directoryName + "/" + aspect + "/" + variant + "/";
            zip.addFolder(folder);
            for (int i = 0; i < pictures; ++i, ++seed) {
                zip.addFile(folder + "p" + std::to_string(i) + ".png",
                            drawnPNG(side, side, static_cast<std::uint8_t>(seed * 40),
                                     static_cast<std::uint8_t>(seed * 13), 120));
            }
        }
    }
    return zip.finish();
}

std::string thumbnailPack(const std::string& packName, const std::vector<std::string>& fileNames) {
    ZipWriter zip;
    zip.addFolder(packName);
    // Red alone tells the thumbnails apart: 0, 60, 120, 180, 240, then 300 wraps to 44. The order
    // of the names therefore decides each picture's colour.
    int seed = 0;
    for (const auto& name : fileNames)
        zip.addFile(packName + "/" + name,
                    drawnPNG(90, 90, static_cast<std::uint8_t>(seed++ * 60), 90, 200));
    return zip.finish();
}

std::string FilterStorage::url(const std::string& path) const {
    return service_.baseURL(StandInService::Endpoint::Storage) + path;
}

std::string FilterStorage::serve(const std::string& path, std::string bytes,
                                 const std::string& contentType) {
    // The body is a std::string used as a byte container, so archives and PNGs with zero bytes in
    // them go the same way as text.
    service_.route(StandInService::Endpoint::Storage, "GET", path,
                   CannedResponse::text(std::move(bytes), contentType));
    return url(path);
}

std::string FilterStorage::servePackage(const std::string& directoryName, std::string archive) {
    return serve("/lirvane-filters/packages/" + directoryName + ".zip", std::move(archive));
}

std::string FilterStorage::servePack(const std::string& packName, std::string archive) {
    return serve("/lirvane-filters/thumbnails/" + packName + ".zip", std::move(archive));
}

void FilterStorage::serveList(const Json& list) {
    service_.route(StandInService::Endpoint::Storage, "GET", kListPath, CannedResponse::json(list));
}

void FilterStorage::serveAlerts(const Json& file) {
    service_.route(StandInService::Endpoint::Storage, "GET", kAlertPath,
                   CannedResponse::json(file));
}

// Builds the entry and, while doing so, registers both archives with the service, so calling it
// has an effect even if the entry is dropped. The version goes into the entry alone: a second call
// with the same name and a higher version describes the same pictures at the same paths.
Json FilterStorage::downloadableFilter(std::int64_t identifier, const std::string& directoryName,
                                       std::int64_t version) {
    std::string package = filterPackage(directoryName);
    // The digest is taken before the package is moved into servePackage below; afterwards the
    // string no longer holds the archive.
    const std::string digest = md5Hex(package);
    // For "paper" the pack is paper_thumbs.zip, holding paper_thumbs/paper_thumb.png. The same
    // thumbName goes into the pack and into "fileNames", which keeps the two in step.
    const std::string packName = directoryName + "_thumbs";
    const std::string thumbName = directoryName + "_thumb.png";
    return Json{{"identifier", identifier},
                {"name", directoryName},
                {"keyStr", directoryName},
                {"version", version},
                {"download", 1},
                {"directoryName", directoryName},
                {"fileURL", servePackage(directoryName, std::move(package))},
                {"fileMd5", digest},
                {"thumbnails",
                 {{"URL", servePack(packName, thumbnailPack(packName, {thumbName}))},
                  {"fileNames", Json::array({thumbName})}}},
                {"recipes", Json::array({Json{{"recipe", Json::array()}}})}};
}

void FilterStorage::serveSamples() {
    // A built-in entry has no "download", "fileURL", "fileMd5" or "thumbnails", so nothing is
    // served for it beyond its place in the list. Its steps become one recipe.
    auto builtIn = [](std::int64_t identifier, const char* name, Json steps) {
        return Json{{"identifier", identifier},
                    {"name", name},
                    {"keyStr", name},
                    {"version", 1},
                    {"recipes", Json::array({Json{{"recipe", std::move(steps)}}})}};
    };
    Json paper = downloadableFilter(101, "paper");
    // Replaces the recipe without steps that downloadableFilter puts into each entry.
    paper["recipes"] = Json::array({Json{
        {"recipe", Json::array({Json{{"type", "Brightness"}, {"params", {{"brightness", 4}}}}})}}});
    Json ink = downloadableFilter(102, "ink");
    ink["addLeft"] = true;
    ink["new"] = true;
    ink["recipes"] = Json::array(
        {Json{{"recipe",
               Json::array({Json{{"type", "Saturation"}, {"params", {{"saturation", -60}}}}})}}});
    // "Original" has no recipe at all, while each of the other entries has one recipe of one step.
    Json list = {
        {"filters",
         Json::array(
             {Json{{"identifier", 1},
                   {"name", "Original"},
                   {"keyStr", "original"},
                   {"version", 1},
                   {"recipes", Json::array()}},
              builtIn(2, "bright",
                      Json::array({Json{{"type", "Brightness"}, {"params", {{"brightness", 8}}}}})),
              builtIn(3, "warm",
                      Json::array(
                          {Json{{"type", "ColorBalance"}, {"params", {{"r1", 8}, {"b1", -8}}}}})),
              builtIn(
                  4, "mono",
                  Json::array({Json{{"type", "Saturation"}, {"params", {{"saturation", -100}}}}})),
              paper, ink})},
        {"resolutions",
         Json::array({Json{{"name", "aspect11"}, {"width", 640}, {"height", 640}},
                      Json{{"name", "aspect34"}, {"width", 720}, {"height", 960}}})}};
    // The packages and packs of "paper" and "ink" were registered when their entries were built,
    // so the URLs in the list can already be fetched once it is served.
    serveList(list);

    // The picture is served before the alert file because the file quotes the URL that serve
    // returns.
    const std::string picture =
        serve("/lirvane-filters/alerts/ink.png", drawnPNG(270, 120, 30, 30, 30), "image/png");
    serveAlerts(
        {{"alerts",
          Json::array(
              {Json{{"alertId", "ink-arrives"},
                    {"startDate", "2020-01-01 00:00:00"},
                    {"endDate", "2099-12-31 23:59:59"},
                    {"fromVer", "0"},
                    {"imageurl", picture},
                    {"messages", Json::array({Json{{"locale", "en"},
                                                   {"title", "New filter: Ink"},
                                                   {"message", "Ink is ready in the editor."}},
                                              Json{{"locale", "ja"},
                                                   {"title", "新しいフィルター: Ink"},
                                                   {"message", "エディターで使えます。"}}})}}})}});
}

}  // namespace testsupport
