// lirvane-imagegen: writes every registered picture as <name>.png (1×) and <name>@2x.png
// (only <name>.png for a picture of one scale, as the application's icons are) into a folder
// (resources/images by default, through scripts/images).
//
//   lirvane-imagegen --out DIR [NAME...]   only the named pictures when names are given
//   lirvane-imagegen --list                the registered names and sizes
//   lirvane-imagegen --sheet FILE [NAME...] one PNG showing the pictures at 2x (a picture of
//                                          one scale at it) side by side on a grey ground,
//                                          for reviewing them

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "imagegen/ImageRegistry.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    auto partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    return !ec;
}

int usage() {
    std::fprintf(stderr,
                 "usage: lirvane-imagegen --out DIR [NAME...] | --list | --sheet FILE [NAME...]\n");
    return 2;
}

// The pictures at 2x in rows of at most 1200 pixels, 16 pixels apart.
graphics::Image contactSheet(const std::vector<graphics::Image>& images) {
    constexpr double kWidth = 1200, kGap = 16;
    std::vector<graphics::Point> places;
    double x = kGap, y = kGap, rowHeight = 0;
    for (const auto& image : images) {
        if (x + image.width() + kGap > kWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += image.width() + kGap;
        rowHeight = std::max(rowHeight, double(image.height()));
    }
    graphics::Context sheet({kWidth, y + rowHeight + kGap}, true, 1);
    sheet.setFillColor(graphics::Color::rgb255(150, 160, 170));
    sheet.fillRect({0, 0, kWidth, y + rowHeight + kGap});
    for (std::size_t i = 0; i < images.size(); ++i) {
        graphics::Image atOne = images[i];
        atOne.setScale(1);
        sheet.drawImageAtPoint(atOne, places[i]);
    }
    return sheet.makeImage();
}

}  // namespace

int main(int argc, char** argv) {
    auto& registry = imagegen::ImageRegistry::shared();
    std::filesystem::path out;
    std::filesystem::path sheet;
    std::set<std::string> only;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)
            sheet = argv[++i];
        else if (arg == "--list")
            list = true;
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            only.insert(arg);
    }
    for (const auto& name : registry.duplicateNames()) {
        std::fprintf(stderr, "lirvane-imagegen: \"%s\" is registered more than once\n",
                     name.c_str());
    }
    if (!registry.duplicateNames().empty())
        return 1;
    if (list) {
        for (const auto& entry : registry.entries()) {
            std::printf("%s %gx%g\n", entry.name.c_str(), entry.size.width, entry.size.height);
        }
        return 0;
    }
    if (!sheet.empty()) {
        std::vector<graphics::Image> images;
        for (const auto& entry : registry.entries()) {
            if (only.empty() || only.count(entry.name))
                images.push_back(imagegen::ImageRegistry::render(entry, entry.scales.back()));
        }
        return writeFile(sheet, graphics::encodePNG(contactSheet(images))) ? 0 : 1;
    }
    if (out.empty())
        return usage();
    std::filesystem::create_directories(out);
    int written = 0;
    std::set<std::string> missing = only;
    for (const auto& entry : registry.entries()) {
        if (!only.empty() && !only.count(entry.name))
            continue;
        for (int scale : entry.scales) {
            auto image = imagegen::ImageRegistry::render(entry, scale);
            auto file = out / (entry.name + (scale == 2 ? "@2x.png" : ".png"));
            // Names may hold folders ("catalogue/normal/…").
            std::filesystem::create_directories(file.parent_path());
            if (image.empty() || !writeFile(file, graphics::encodePNG(image))) {
                std::fprintf(stderr, "lirvane-imagegen: cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
        missing.erase(entry.name);
    }
    for (const auto& name : missing) {
        std::fprintf(stderr, "lirvane-imagegen: no picture named \"%s\"\n", name.c_str());
        return 1;
    }
    std::printf("lirvane-imagegen: %d files in %s\n", written, out.c_str());
    return 0;
}
