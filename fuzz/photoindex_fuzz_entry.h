#pragma once

// One fuzz input: bytes as the photo library's index file, read through the library's
// listings (which bring the index in line with the folders and write it back).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/PhotoLibrary.h"

namespace photoindexfuzz {

inline int fuzzOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path folder = foundation::Sandbox::tmp() / "fuzz-photos";
    std::error_code ec;
    fs::create_directories(folder / media::PhotoLibrary::kSavedPhotosName, ec);
    fs::create_directories(folder / "Album", ec);
    // One photo that exists, for entries to point at (its content is never decoded here).
    std::ofstream(folder / media::PhotoLibrary::kSavedPhotosName / "a.jpg") << "jpeg";
    {
        std::ofstream index(folder / "index.json", std::ios::binary | std::ios::trunc);
        index.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    foundation::Config::shared().set("photos.folder", folder.string());
    auto& library = media::PhotoLibrary::shared();
    for (const auto& group : library.groups(media::kPhotoGroupAll)) {
        for (const auto& asset : library.assets(group.name))
            (void)library.assetForURL(asset.url);
    }
    (void)library.newestPhoto();
    foundation::Config::shared().set("photos.folder", nullptr);
    return 0;
}

}  // namespace photoindexfuzz
