#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace media {

// A symbol found in an image.
struct DecodedSymbol {
    std::string format;   // "QRCode"
    std::string text;     // the content as UTF-8
    std::string ecLevel;  // "L", "M", "Q" or "H"
};

// Finds QR Code symbols in a bitmap (zxing-cpp). An image with no readable code, or an
// empty one, gives no symbols; so does a reader that cannot be loaded or fails, with the reason
// in `error`.
class QRCodeDecoder {
  public:
    static std::vector<DecodedSymbol> decode(const graphics::Image& image,
                                             std::string* error = nullptr);
};

}  // namespace media
