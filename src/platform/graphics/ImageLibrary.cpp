#include "platform/graphics/ImageLibrary.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MemoryAtRest.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"

namespace graphics {
namespace {

bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    std::filesystem::path p(name);
    for (const auto& part : p)
        if (part == "..")
            return false;
    return true;
}

// The size in the header of a PNG file, read from its first bytes; nullopt for anything
// else, or for a picture too large to decode.
std::optional<PixelSize> pngSize(const std::filesystem::path& file) {
    std::uint8_t head[24];
    std::FILE* stream = std::fopen(file.c_str(), "rbe");
    if (!stream)
        return std::nullopt;
    const std::size_t got = std::fread(head, 1, sizeof head, stream);
    std::fclose(stream);
    const std::span<const std::uint8_t> bytes(head, got);
    if (detectFormat(bytes) != ImageFormat::PNG)
        return std::nullopt;
    auto size = imagePixelSize(bytes);
    if (!size || std::uint64_t(size->width) * std::uint64_t(size->height) > kMaximumImagePixels)
        return std::nullopt;
    return size;
}

// Whether the "@2x" files come first: on every screen of more than one pixel a point.
bool prefersDoubleResolution() {
    return Context::screenScale() > 1.0;
}

}  // namespace

ImageLibrary& ImageLibrary::shared() {
    static ImageLibrary library;
    return library;
}

ImageLibrary::ImageLibrary()
    : restToken_(foundation::MemoryAtRest::add([this] { releaseUnheldPixels(); })) {}

ImageLibrary::~ImageLibrary() {
    foundation::MemoryAtRest::remove(restToken_);
}

std::size_t ImageLibrary::releaseUnheldPixels() {
    std::size_t released = 0;
    std::lock_guard lock(mutex_);
    // Copies are only made under this lock, so an image held alone stays so meanwhile.
    for (auto& [key, entry] : cache_) {
        Image& image = entry.image;
        if (entry.file.empty() || !image.holdsDecodedPixelsAlone())
            continue;
        released += image.stride() * std::size_t(image.height());
        Image pending =
            Image::decodedOnFirstUse(entry.file, image.width(), image.height(), image.scale());
        image = std::move(pending);
    }
    return released;
}

std::filesystem::path ImageLibrary::root() const {
    std::lock_guard lock(mutex_);
    return root_ ? *root_ : foundation::Bundle::main().resourcePath() / "images";
}

void ImageLibrary::setRoot(const std::filesystem::path& root) {
    std::lock_guard lock(mutex_);
    root_ = root;
    cache_.clear();
}

void ImageLibrary::clearCache() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

std::optional<std::pair<std::filesystem::path, double>> ImageLibrary::pathForName(
    const std::string& name) const {
    if (!safeName(name))
        return std::nullopt;
    std::filesystem::path base = root();
    std::string stem = name, ext;
    auto dot = name.find_last_of('.');
    auto slash = name.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string e = name.substr(dot);
        if (e == ".png" || e == ".jpg" || e == ".jpeg" || e == ".PNG" || e == ".JPG") {
            stem = name.substr(0, dot);
            ext = e;
        }
    }
    // "name@2x" given outright keeps its scale.
    double given = 1.0;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0)
        given = 2.0;
    std::vector<std::string> exts =
        ext.empty() ? std::vector<std::string>{".png", ".jpg"} : std::vector{ext};
    std::vector<std::pair<std::string, double>> variants;
    if (given == 2.0) {
        variants = {{stem, 2.0}};
    } else if (prefersDoubleResolution()) {
        variants = {{stem + "@2x", 2.0}, {stem, 1.0}};
    } else {
        variants = {{stem, 1.0}, {stem + "@2x", 2.0}};
    }
    std::error_code ec;
    for (const auto& [file, scale] : variants) {
        for (const auto& e : exts) {
            auto path = base / (file + e);
            if (std::filesystem::is_regular_file(path, ec))
                return std::make_pair(path, scale);
        }
    }
    return std::nullopt;
}

Image ImageLibrary::imageNamed(const std::string& name) {
    // Keyed by folder and the files preferred too: tests point the bundle elsewhere, and the
    // screen's scale changes with the window's.
    std::string key = root().string() + (prefersDoubleResolution() ? "\n@2x\n" : "\n@1x\n") + name;
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second.image;
    }
    Image image;
    std::string file;
    if (auto found = pathForName(name)) {
        // A PNG is decoded when first drawn: screens ask for the pictures of states they may
        // never show (the tab bar's selected and highlighted icons, a button's pressed look).
        if (auto size = pngSize(found->first)) {
            file = found->first.string();
            image = Image::decodedOnFirstUse(file, size->width, size->height, found->second);
        } else if (auto decoded = decodeImageFile(found->first)) {
            image = std::move(*decoded);
            image.setScale(found->second);
        }
    }
    std::lock_guard lock(mutex_);
    // Missing names are remembered too: buttons ask for the same absent image often.
    // When another thread asked for it meanwhile, its copy is the one kept.
    return cache_.emplace(std::move(key), Entry{image, std::move(file)}).first->second.image;
}

Image ImageLibrary::localizedImageNamed(const std::string& name) {
    auto languages = foundation::Locale::preferredLanguages();
    if (!languages.empty() && !languages.front().empty()) {
        std::string stem = name, ext;
        auto dot = name.find_last_of('.');
        if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
            stem = name.substr(0, dot);
            ext = name.substr(dot);
        }
        Image localized = imageNamed(stem + "_" + languages.front() + ext);
        if (!localized.empty())
            return localized;
    }
    return imageNamed(name);
}

}  // namespace graphics
