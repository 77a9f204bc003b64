#include "platform/media/QRCodeDecoder.h"

// zxing-cpp 1.4 answers UTF-8 text only when asked to.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

namespace media {

std::vector<DecodedSymbol> QRCodeDecoder::decode(const graphics::Image& image) {
    std::vector<DecodedSymbol> out;
    if (image.empty()) {
        return out;
    }
    // Transparent pixels are read as white paper, as a screen would show them.
    std::vector<std::uint8_t> luminance(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const auto* p = image.pixel(x, y);
            const unsigned lum = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
            luminance[static_cast<std::size_t>(y) * image.width() + x] =
                static_cast<std::uint8_t>((lum * p[3] + 255u * (255u - p[3])) / 255u);
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(luminance.data(), image.width(), image.height(),
                                ZXing::ImageFormat::Lum);
    for (const auto& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) {
            out.push_back(DecodedSymbol{std::string(ZXing::ToString(result.format())),
                                        result.text(), result.ecLevel()});
        }
    }
    return out;
}

}  // namespace media
