/*
 * Plays a camera from the image files in a folder. The preview shows the file at the current
 * index, and a still returns that file as JPEG and moves the index on, wrapping at the end. The
 * folder is listed again for each request, so images may be added or removed in between.
 */
#include "platform/media/FolderCameraSource.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/graphics/ImageIO.h"

namespace media {
namespace {

foundation::Error folderCameraError(long code, const std::string& message) {
    return foundation::Error(kCameraErrorDomain, code,
                             {{foundation::kLocalizedDescriptionKey, message}});
}

}  // namespace

FolderCameraSource::FolderCameraSource(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::vector<std::filesystem::path> FolderCameraSource::files(foundation::Error* error) const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    // With an error code given, a missing folder yields an empty loop instead of an exception and
    // ends as kCameraNoImages.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file(ec) && (ext == ".jpg" || ext == ".jpeg" || ext == ".png")) {
            out.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting gives the index a steady meaning between calls.
    std::sort(out.begin(), out.end());
    if (out.empty() && error) {
        *error = folderCameraError(kCameraNoImages, "no images in " + folder_.string());
    }
    return out;
}

std::optional<graphics::Image> FolderCameraSource::previewFrame(foundation::Error* error) {
    std::lock_guard lock(mutex_);
    const auto all = files(error);
    if (all.empty()) {
        return std::nullopt;
    }
    // The remainder keeps the index in range after files were removed: 4 with three files left
    // picks 1.
    const auto& path = all[next_ % all.size()];
    // Decodes once per path, and a failed decode is remembered too, so repeated preview ticks do
    // not decode the same file again.
    if (previewPath_ != path) {
        preview_ = graphics::decodeImageFile(path);
        previewPath_ = path;
    }
    if (!preview_ && error) {
        *error = folderCameraError(kCameraUnreadable,
                                   path.filename().string() + " is not a readable image");
    }
    return preview_;
}

std::optional<std::vector<std::uint8_t>> FolderCameraSource::captureStill(
    foundation::Error* error) {
    std::filesystem::path path;
    {
        std::lock_guard lock(mutex_);
        const auto all = files(error);
        if (all.empty()) {
            return std::nullopt;
        }
        path = all[next_ % all.size()];
        // Advances before the file is read, so one unreadable image does not hold up the others.
        next_ = (next_ + 1) % all.size();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Judged by content, not extension: a PNG named .jpg is converted. A JPEG is decoded only as a
    // check, and its original bytes are returned.
    const auto format = graphics::detectFormat(bytes);
    if (format == graphics::ImageFormat::JPEG && graphics::decodeImage(bytes)) {
        return bytes;
    }
    if (format == graphics::ImageFormat::PNG) {
        if (auto image = graphics::decodeImage(bytes)) {
            return graphics::encodeJPEG(*image, 0.9);
        }
    }
    if (error) {
        *error = folderCameraError(kCameraUnreadable,
                                   path.filename().string() + " is not a readable image");
    }
    return std::nullopt;
}

}  // namespace media
