#include "FilterCatalogue.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "ZipWriter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/ZipArchive.h"
#include "platform/security/Digest.h"

namespace localservice {
namespace {

using graphics::Color;

const struct {
    int identifier;
    const char* directoryName;
    const char* displayName;
    const char* blend;
    unsigned colour;
} kDownloadable[] = {
    {9001, "localworld_sunrise", "Sunrise", "ScreenBlend", 0xffa040},
    {9002, "localworld_tide", "Tide", "SoftLightBlend", 0x3070ff},
    {9003, "localworld_dusk", "Dusk", "MultiplyBlend", 0xc05090},
};

// A package the local world draws: the filters it lists itself, and those the application's
// own list names for download (whose packages would otherwise be fetched from the storage).
struct Package {
    std::string directoryName;
    unsigned colour;
    std::vector<std::string> thumbnailNames;
};

// The application's own list, when the resources hold a readable one.
std::optional<Json> builtInList(const std::filesystem::path& resourceDirectory);

// The packages drawn here, the application's downloads after the world's own.
std::vector<Package> packagesOf(const std::optional<Json>& builtIn) {
    std::vector<Package> packages;
    for (const auto& filter : kDownloadable)
        packages.push_back(
            {filter.directoryName, filter.colour, {std::string(filter.directoryName) + ".png"}});
    const Json* filters = builtIn ? foundation::json::get(*builtIn, "filters") : nullptr;
    if (!filters || !filters->is_array())
        return packages;
    for (const auto& filter : *filters) {
        if (foundation::json::integer(filter, "download") != 1)
            continue;
        const auto name = foundation::json::optionalString(filter, "directoryName");
        // The name becomes a path inside the archives and a file name in the URLs: a plain
        // name, as the application itself checks, without dots.
        if (!name || !kits::ZipArchive::isSafePathComponent(*name) ||
            name->find('.') != std::string::npos)
            continue;
        Package package{*name, 0xd8ccb0, {}};
        if (const Json* thumbnails = foundation::json::get(filter, "thumbnails")) {
            if (const Json* names = foundation::json::get(*thumbnails, "fileNames");
                names && names->is_array()) {
                for (const auto& thumbnail : *names) {
                    if (thumbnail.is_string() &&
                        kits::ZipArchive::isSafePathComponent(thumbnail.get<std::string>()))
                        package.thumbnailNames.push_back(thumbnail.get<std::string>());
                }
            }
        }
        if (package.thumbnailNames.empty())
            package.thumbnailNames.push_back(*name + ".png");
        packages.push_back(std::move(package));
    }
    return packages;
}

Color colourOf(unsigned rgb, double alpha) {
    return Color(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                 alpha);
}

std::string png(const graphics::Image& image) {
    auto bytes = graphics::encodePNG(image);
    return std::string(bytes.begin(), bytes.end());
}

// A light of the filter's colour: a soft glow from one corner (normal) or a ring around
// the middle where a face would be (face).
std::string overlay(unsigned rgb, int width, int height, bool face) {
    auto context = graphics::Context::bitmap(width, height, true);
    double w = width;
    double h = height;
    if (face) {
        context->drawRadialGradient(
            {{0, colourOf(rgb, 0)}, {0.6, colourOf(rgb, 0.1)}, {1, colourOf(rgb, 0.8)}},
            {w / 2, h / 2}, 0, {w / 2, h / 2}, std::max(w, h) * 0.75, false, true);
    } else {
        context->drawRadialGradient({{0, colourOf(rgb, 0.9)}, {1, colourOf(rgb, 0)}},
                                    {w * 0.15, h * 0.1}, 0, {w * 0.15, h * 0.1},
                                    std::max(w, h) * 1.1, false, true);
    }
    return png(context->makeImage());
}

// The strip thumbnail: 45 points at 2x, a rounded swatch of the filter's colour.
std::string swatch(unsigned rgb) {
    auto context = graphics::Context::bitmap(90, 90, true);
    context->drawLinearGradient({{0, colourOf(rgb, 1)}, {1, colourOf(rgb ^ 0x303030, 1)}}, {0, 0},
                                {90, 90});
    context->setFillColor(Color(1, 1, 1, 0.35));
    context->fillEllipse({{20, 20}, {50, 50}});
    return png(context->makeImage());
}

std::string alertPicture() {
    auto context = graphics::Context::bitmap(540, 300, false);
    context->drawLinearGradient({{0, colourOf(0xffa040, 1)}, {1, colourOf(0xc05090, 1)}}, {0, 0},
                                {540, 300});
    context->setFillColor(Color(1, 1, 1, 0.5));
    for (int i = 0; i < 3; ++i)
        context->fillEllipse({{60.0 + i * 160, 90}, {120, 120}});
    return png(context->makeImage());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<Json> builtInList(const std::filesystem::path& resourceDirectory) {
    if (resourceDirectory.empty())
        return std::nullopt;
    auto list = foundation::json::parse(readFile(resourceDirectory / "filters.json"));
    if (!list || !list->is_object())
        return std::nullopt;
    return list;
}

// Kept drawings: a folder holding each drawn file under its name, and a mark written last.
// They are used when the mark was written after the running program was built (an older
// one may come from other drawing code) and every file expected is there, of a sane size.
std::optional<std::map<std::string, std::string>> readKept(
    const std::filesystem::path& folder, const std::map<std::string, std::string>& expected) {
    std::error_code error;
    const auto kept = std::filesystem::last_write_time(folder / "complete", error);
    if (error)
        return std::nullopt;
    const auto program = std::filesystem::last_write_time("/proc/self/exe", error);
    if (error || kept < program)
        return std::nullopt;
    constexpr std::uintmax_t kMostBytes = 16u << 20;
    std::map<std::string, std::string> files;
    for (const auto& [name, unused] : expected) {
        const auto path = folder / name;
        const auto size = std::filesystem::file_size(path, error);
        if (error || size > kMostBytes)
            return std::nullopt;
        std::string bytes = readFile(path);
        if (bytes.size() != size)
            return std::nullopt;
        files[name] = std::move(bytes);
    }
    return files;
}

// Written into a folder beside and renamed into place, so that a process reading at the same
// time finds the whole set or no mark.
void keep(const std::filesystem::path& folder, const std::map<std::string, std::string>& files) {
    std::error_code error;
    const std::filesystem::path partial =
        folder.string() + "." + std::to_string(::getpid()) + ".part";
    std::filesystem::remove_all(partial, error);
    bool written = true;
    for (const auto& [name, bytes] : files) {
        std::filesystem::create_directories((partial / name).parent_path(), error);
        std::ofstream out(partial / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        written = written && out.flush();
    }
    written = written && std::ofstream(partial / "complete") << "drawn\n";
    if (written) {
        std::filesystem::remove_all(folder, error);
        std::filesystem::rename(partial, folder, error);
    }
    std::filesystem::remove_all(partial, error);
}

}  // namespace

FilterCatalogue::FilterCatalogue(std::filesystem::path resourceDirectory,
                                 std::filesystem::path keptDrawings)
    : resourceDirectory_(std::move(resourceDirectory)), keptDrawings_(std::move(keptDrawings)) {}

const FilterCatalogue::Drawn& FilterCatalogue::drawn() const {
    static const Drawn drawn = [&kept = keptDrawings_, &resources = resourceDirectory_] {
        const auto packagePath = [](const std::string& name) {
            return "packages/" + name + ".zip";
        };
        const auto thumbsPath = [](const std::string& name) {
            return "thumbnails/" + name + "_thumbs.zip";
        };
        const std::vector<Package> packages = packagesOf(builtInList(resources));
        Drawn made;
        if (!kept.empty()) {
            // The names drawn, each with an empty placeholder.
            std::map<std::string, std::string> names{{"images/alert.png", {}}};
            for (const auto& package : packages) {
                names[packagePath(package.directoryName)];
                names[thumbsPath(package.directoryName)];
            }
            if (auto files = readKept(kept, names))
                made.files = std::move(*files);
        }
        if (made.files.empty()) {
            for (const auto& package : packages) {
                const std::string& name = package.directoryName;
                ZipWriter archive;
                archive.add(name + "/", "");
                for (const char* aspect : {"11", "34"}) {
                    int width = std::string(aspect) == "11" ? 640 : 480;
                    for (bool face : {false, true}) {
                        std::string folder =
                            name + "/" + aspect + "/" + (face ? "face" : "normal") + "/";
                        archive.add(folder + "light.png",
                                    overlay(package.colour, width, 640, face));
                    }
                }
                made.files[packagePath(name)] = archive.finish();
                ZipWriter pack;
                for (const auto& thumbnail : package.thumbnailNames)
                    pack.add(name + "_thumbs/" + thumbnail, swatch(package.colour));
                made.files[thumbsPath(name)] = pack.finish();
            }
            made.files["images/alert.png"] = alertPicture();
            if (!kept.empty())
                keep(kept, made.files);
        }
        // From the bytes served, drawn or read.
        for (const auto& package : packages) {
            const std::string path = packagePath(package.directoryName);
            made.md5[path] = security::Digest::md5Hex(made.files[path]);
        }
        return made;
    }();
    return drawn;
}

Json FilterCatalogue::filterList(const std::string& baseURL) {
    const Drawn& files = drawn();
    Json list{
        {"filters", Json::array()},
        {"resolutions", Json::array({{{"name", "aspect11"}, {"width", 640}, {"height", 640}}})}};
    // The filters that ship with the application first, as the application lists them.
    if (auto builtIn = builtInList(resourceDirectory_)) {
        if (const Json* filters = foundation::json::get(*builtIn, "filters");
            filters && filters->is_array()) {
            list["filters"] = *filters;
            // Its downloads come from this world, not from the storage the list names.
            for (auto& filter : list["filters"]) {
                const auto name = foundation::json::optionalString(filter, "directoryName");
                const auto md5 =
                    name ? files.md5.find("packages/" + *name + ".zip") : files.md5.end();
                if (foundation::json::integer(filter, "download") != 1 || md5 == files.md5.end())
                    continue;
                filter["fileURL"] = baseURL + "/lirvane-filters/packages/" + *name + ".zip";
                filter["fileMd5"] = md5->second;
                // Newer than the copy the application holds, as a published package is:
                // the application keeps its own entry otherwise, storage address and all.
                filter["version"] = foundation::json::integer(filter, "version") + 1;
                if (filter.contains("thumbnails") && filter["thumbnails"].is_object())
                    filter["thumbnails"]["URL"] =
                        baseURL + "/lirvane-filters/thumbnails/" + *name + "_thumbs.zip";
            }
        }
        if (const Json* resolutions = foundation::json::get(*builtIn, "resolutions");
            resolutions && resolutions->is_array() && !resolutions->empty())
            list["resolutions"] = *resolutions;
    }
    for (const auto& filter : kDownloadable) {
        std::string name = filter.directoryName;
        Json step{
            {"type", filter.blend},
            {"params", {{"imageName", "light.png"}, {"thumbnailImageName", "light_thumb.png"}}}};
        list["filters"].push_back(
            {{"identifier", filter.identifier},
             {"name", filter.displayName},
             {"download", 1},
             {"fileURL", baseURL + "/lirvane-filters/packages/" + name + ".zip"},
             {"fileMd5", files.md5.at("packages/" + name + ".zip")},
             {"version", 1},
             {"directoryName", name},
             {"keyStr", name},
             {"recipes", Json::array({{{"recipe", Json::array({step})}},
                                      {{"face", 1}, {"recipe", Json::array({step})}}})},
             {"thumbnails",
              {{"URL", baseURL + "/lirvane-filters/thumbnails/" + name + "_thumbs.zip"},
               {"fileNames", Json::array({name + ".png"})}}},
             {"new", true}});
    }
    return list;
}

Json FilterCatalogue::alertFile(const std::string& baseURL) {
    return Json{
        {"alerts",
         Json::array(
             {{{"alertId", "localworld-welcome"},
               {"startDate", "2000-01-01 00:00:00"},
               {"endDate", "2099-12-31 23:59:59"},
               {"fromVer", 0},
               {"imageurl", baseURL + "/lirvane-filters/images/alert.png"},
               // The application fetches new filters by itself when it starts (a tile still
               // waiting shows a present that fetches its filter when tapped), so the alert
               // says where they are, not that the user has something to download.
               {"messages",
                Json::array({{{"locale", "en"},
                              {"title", "New filters"},
                              {"message",
                               "Sunrise, Tide and Dusk are in your filter strip: scroll to its "
                               "end to try them."}},
                             {{"locale", "ja"},
                              {"title", "新しいフィルター"},
                              {"message",
                               "Sunrise、Tide、Dusk がフィルターの列に加わりました。"
                               "列の最後にあります。"}}})}}})}};
}

std::optional<std::string> FilterCatalogue::file(const std::string& folder,
                                                 const std::string& name) {
    const auto& files = drawn().files;
    auto found = files.find(folder + "/" + name);
    if (found == files.end())
        return std::nullopt;
    return found->second;
}

}  // namespace localservice
