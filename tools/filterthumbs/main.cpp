// lirvane-filterthumbs: writes the strip thumbnails of the filters that ship with the
// application. Each filter of the built-in list (resources/filters.json) names one picture
// per recipe variant in its "thumbnails" "fileNames"; picture i is the plain filter's tile
// ("c_edit_filter_thumb_normal.png", the small landscape) put through variant i by the
// filter engine itself, so that a tile shows what its look does.
//
//   lirvane-filterthumbs --out DIR     run from the source folder (it reads resources/)

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/filters/FiltersManager.h"
#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterOperation.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/gpu/GPUImageContext.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/IndexPath.h"

namespace {

// The looks are tuned for a 640-pixel photo: the landscape is rendered at that size and then
// made small.
constexpr int kPhotoSide = 640;
constexpr int kTileSide = 58;  // points

bool writePNG(const graphics::Image& image, const std::filesystem::path& path) {
    const auto bytes = graphics::encodePNG(image);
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

// The tile's landscape on black (its rounded corners are clear), at the photo's size.
graphics::Image samplePhoto(const graphics::Image& tile) {
    graphics::Image flat(tile.width(), tile.height());
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            const auto* p = tile.pixel(x, y);
            auto* q = flat.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<std::uint8_t>(p[c] * p[3] / 255);
            q[3] = 255;
        }
    }
    return flat.resized(kPhotoSide, kPhotoSide, graphics::InterpolationQuality::High);
}

// `look` made small, with the tile's own outline (its alpha) at `scale`.
graphics::Image tileOf(const graphics::Image& look, const graphics::Image& tile, int scale) {
    const int side = kTileSide * scale;
    auto small = look.resized(side, side, graphics::InterpolationQuality::High);
    const auto outline = tile.resized(side, side, graphics::InterpolationQuality::High);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            small.pixel(x, y)[3] = outline.pixel(x, y)[3];
    small.setScale(scale);
    return small;
}

graphics::Image render(const std::shared_ptr<const graphics::Image>& photo, long section,
                       long row) {
    auto operation = std::make_shared<LirvaneFilterOperation>(
        photo, ui::IndexPath::indexPathForRow(row, section), nullptr, nullptr, nullptr);
    graphics::Image result;
    operation->setCompleteHandler([&result](const LirvaneFilterOperation::Image& image) {
        if (image)
            result = *image;
    });
    foundation::OperationQueue queue("thumbnails");
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: lirvane-filterthumbs --out DIR\n");
        return 2;
    }
    // A sandbox of its own: the built-in list is read, never an archived one.
    std::error_code ec;
    const auto home = std::filesystem::temp_directory_path() /
                      ("lirvane-filterthumbs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home, ec);
    foundation::Sandbox::setHome(home);

    const auto tile = graphics::Image::named("c_edit_filter_thumb_normal@2x.png");
    if (tile.empty()) {
        std::fprintf(stderr, "lirvane-filterthumbs: no c_edit_filter_thumb_normal picture\n");
        return 1;
    }
    const auto photo = std::make_shared<const graphics::Image>(samplePhoto(tile));
    // Auto-level and the highlight points of the landscape, as the editor has them.
    auto& manager = FiltersManager::sharedManager();
    manager.autolevel(*photo, [photo] {
        FiltersManager::sharedManager().getPixelsFromImage(
            *photo, 255, [](FiltersManager::HighlightPoints points) {
                FiltersManager::sharedManager().setLastImageHighlightPoints(std::move(points));
            });
    });
    GPUImageContext::waitForProcessingQueue();
    GPUImageContext::waitForProcessingQueue();

    int written = 0;
    const auto filters = manager.filters();
    for (std::size_t section = 0; section < filters.size(); ++section) {
        const auto& filter = filters[section];
        const auto& thumbnail = filter->thumbnail();
        // A look that comes in a package brings its thumbnails in a pack of its own.
        if (!thumbnail || !thumbnail->fileNames() || filter->download().value_or(false))
            continue;
        const auto& names = *thumbnail->fileNames();
        for (std::size_t row = 0; row < names.size() && row < filter->recipes().size(); ++row) {
            const auto look = render(photo, static_cast<long>(section), static_cast<long>(row));
            if (look.empty()) {
                std::fprintf(stderr, "lirvane-filterthumbs: %s variant %zu gave no picture\n",
                             filter->displayName().value_or("?").c_str(), row);
                return 1;
            }
            std::string stem = names[row];
            if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
                stem.resize(stem.size() - 4);
            if (!writePNG(tileOf(look, tile, 1), out / (stem + ".png")) ||
                !writePNG(tileOf(look, tile, 2), out / (stem + "@2x.png"))) {
                std::fprintf(stderr, "lirvane-filterthumbs: cannot write %s\n", stem.c_str());
                return 1;
            }
            written += 2;
        }
    }
    std::filesystem::remove_all(home, ec);
    std::printf("lirvane-filterthumbs: %d files in %s\n", written, out.c_str());
    return 0;
}
