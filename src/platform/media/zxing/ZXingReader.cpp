// Built as a module of its own (liblirvane-zxing.so) rather than into the program: zxing-cpp is
// a large C++ library that only the QR Code reader uses, and the program's start then neither
// loads nor relocates it. QRCodeDecoder opens the module when it first decodes.
#include "platform/media/zxing/ZXingReader.h"

#include <exception>

// zxing-cpp 1.4 answers UTF-8 text only when asked to.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

extern "C" __attribute__((visibility("default"))) int lirvane_zxing_read_qr(
    const unsigned char* luminance, int width, int height, lirvane_zxing_symbol_fn found,
    void* context) {
    // No exception may leave for the program, which calls this as a C function.
    try {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        const ZXing::ImageView view(luminance, width, height, ZXing::ImageFormat::Lum);
        for (const auto& result : ZXing::ReadBarcodes(view, hints)) {
            if (result.isValid()) {
                const std::string format = ZXing::ToString(result.format());
                const std::string text = result.text();
                const std::string ecLevel = result.ecLevel();
                found(context, format.c_str(), text.data(), text.size(), ecLevel.c_str());
            }
        }
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}
