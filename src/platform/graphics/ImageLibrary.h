#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace graphics {

// The application's images by resource name, the platform's named-image cache.
//
// Layout: <resourcePath>/images/<name>[@2x].<png|jpg>, names may contain subfolders
// ("tabbar/home"). A name with an extension is looked up as given; a bare name tries
// ".png", then ".jpg". On a screen of more than one pixel a point (a window at 1.35 as much as
// a phone at 2) the "@2x" file wins and gives an image of scale 2, drawn smaller rather than
// the plain one enlarged; the plain file is the fallback (scale 1), and the other way round
// at scale 1 and below.
// Language variants are separate names: "<name>_<language>" (the language tag as the
// preferred-language list gives it, e.g. "button_ja", "button_zh-Hans").
//
// A name that finds nothing, or that would leave the images folder ("..", absolute),
// gives an empty image. A PNG is decoded when its pixels are first used (see
// Image::decodedOnFirstUse); images are kept until clearCache(). While the program rests
// (foundation::MemoryAtRest) the decoded pixels of PNGs that nothing else holds any longer go
// back to their files, to be decoded again when next used.
class ImageLibrary {
  public:
    static ImageLibrary& shared();

    Image imageNamed(const std::string& name);
    Image localizedImageNamed(const std::string& name);
    // The file a name resolves to, and the scale it gives.
    std::optional<std::pair<std::filesystem::path, double>> pathForName(
        const std::string& name) const;

    // The folder searched; default: the main bundle's resources + "/images".
    std::filesystem::path root() const;
    void setRoot(const std::filesystem::path& root);
    void clearCache();
    // Lets go of the decoded pixels of the PNGs only this library holds; the bytes given back.
    std::size_t releaseUnheldPixels();

  private:
    ImageLibrary();
    ~ImageLibrary();

    struct Entry {
        Image image;
        // The PNG the pixels come from, where they can be decoded from again; empty for a
        // picture decoded when it was asked for.
        std::string file;
    };
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> root_;
    std::map<std::string, Entry> cache_;
    std::uint64_t restToken_ = 0;
};

}  // namespace graphics
