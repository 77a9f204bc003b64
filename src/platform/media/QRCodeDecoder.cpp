/*
 * Turns an image into one grey byte per pixel, row after row, and lets the ZXing module's reader
 * report each symbol through a callback that appends it to the result.
 */
#include "platform/media/QRCodeDecoder.h"

#include "platform/media/ZXingModule.h"

namespace media {

std::vector<DecodedSymbol> QRCodeDecoder::decode(const graphics::Image& image, std::string* error) {
    std::vector<DecodedSymbol> out;
    if (image.empty()) {
        return out;
    }
    std::string missing;
    const ZXingModule* reader = ZXingModule::get(&missing);
    if (!reader) {
        if (error)
            *error = missing;
        return out;
    }
    // Transparent pixels are read as white paper, as a screen would show them.
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto* p = image.pixel(x, y);
            // The weights add up to 1000, so white stays 255 and pure red gives 299 * 255 / 1000 =
            // 76.
            const unsigned lum = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
            luminance[static_cast<std::size_t>(y) * image.width() + x] =
                static_cast<std::uint8_t>((lum * p[3] + 255u * (255u - p[3])) / 255u);
        }
    }
    // The callback captures nothing and reaches `out` through the context pointer. Text is copied
    // by its size, so a zero byte inside it does not cut it short.
    const int read = reader->readQR(
        luminance.data(), image.width(), image.height(),
        [](void* context, const char* format, const char* text, std::size_t size,
           const char* ecLevel) {
            static_cast<std::vector<DecodedSymbol>*>(context)->push_back(
                DecodedSymbol{format, std::string(text, size), ecLevel});
        },
        &out);
    // Symbols reported before a failure are still returned.
    if (read != 0 && error)
        *error = "the QR Code reader failed";
    return out;
}

}  // namespace media
