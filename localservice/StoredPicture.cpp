#include "StoredPicture.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>

#include "DecodeBudget.h"
#include "RequestBody.h"
#include "ServiceError.h"
#include "ServiceWorld.h"
#include "WaitingTotal.h"
#include "platform/graphics/ImageIO.h"
#include "platform/kits/RandomToken.h"

namespace localservice {

std::string StoredPicture::store(const UploadedFile& file, const std::filesystem::path& directory,
                                 const std::string& prefix, const Limits& limits) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.content.data());
    std::span<const std::uint8_t> data(bytes, file.content.size());
    if (file.content.empty() || file.content.size() > limits.maximumBytes)
        throw ServiceError(ServiceError::kPhotoRefused, "the picture is empty or too large");
    if (graphics::detectFormat(data) != graphics::ImageFormat::JPEG)
        throw ServiceError(ServiceError::kPhotoRefused, "the picture is not a JPEG");
    // The declared size is read from the header first: a small file can declare a picture
    // that would take gigabytes and seconds to decode.
    auto declared = graphics::imagePixelSize(data);
    if (!declared || declared->width <= 0 || declared->width > limits.maximumSide ||
        declared->height <= 0 || declared->height > limits.maximumSide)
        throw ServiceError(ServiceError::kPhotoRefused, "the picture is too large");
    {
        // It is checked to decode whole without being kept (read at 1/8, a band of rows at a
        // time): what that holds, told from its header (a picture of many scans keeps its
        // coefficients to the end, one of a single scan a few rows), and the file's own bytes,
        // given back once it is checked.
        const auto checking = graphics::checkImageMemory(data);
        if (!checking)
            throw ServiceError(ServiceError::kPhotoRefused, "the picture does not decode");
        const std::size_t decoding = *checking + file.content.size();
        auto share = DecodeBudget::pictures().tryTake(decoding);
        if (!share) {
            // Counted while it waits; once it decodes, the budget bounds it.
            std::optional<WaitingTotal::Charge> waiting;
            if (limits.waiting) {
                waiting.emplace(
                    limits.waiting->charge(std::max(kLeastWaitingCharge, 2 * file.content.size())));
                if (!*waiting)
                    throw ServiceError(ServiceError::kBusy, ServiceError::kBusyMessage, 503);
            }
            share.emplace(DecodeBudget::pictures().take(decoding));
        }
        graphics::DecodeFailure why{};
        const auto checked = graphics::checkImage(data, graphics::kMaximumImagePixels, &why);
        if (why == graphics::DecodeFailure::TooManyScans)
            throw ServiceError(ServiceError::kPhotoRefused,
                               graphics::decodeFailureDescription(why));
        if (!checked || checked->width <= 0 || checked->width > limits.maximumSide ||
            checked->height <= 0 || checked->height > limits.maximumSide)
            throw ServiceError(ServiceError::kPhotoRefused, "the picture does not decode");
    }
    std::string name = prefix + "-" + kits::RandomToken::hex(8) + ".jpg";
    try {
        ServiceWorld::writePrivateFile(directory / name, file.content);
    } catch (const std::exception&) {
        throw ServiceError(ServiceError::kPhotoRefused, "the picture could not be stored");
    }
    return name;
}

bool StoredPicture::isStoredName(const std::string& name) {
    if (name.size() < 5 || name.size() > 100 || name.compare(name.size() - 4, 4, ".jpg") != 0)
        return false;
    for (std::size_t i = 0; i + 4 < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-'))
            return false;
    }
    return true;
}

std::optional<std::string> StoredPicture::read(const std::filesystem::path& directory,
                                               const std::string& name) {
    if (!isStoredName(name))
        return std::nullopt;
    std::ifstream in(directory / name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace localservice
