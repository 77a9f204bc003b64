#pragma once

#include <string>

#include "platform/media/zxing/ZXingReader.h"

namespace media {

// The module that reads QR Codes with zxing-cpp (liblirvane-zxing.so), opened on the first
// decode rather than linked: see zxing/ZXingReader.cpp.
struct ZXingModule {
    decltype(&::lirvane_zxing_read_qr) readQR = nullptr;

    // The module, opened on the first call (from any thread; later calls only read): the one
    // next to the running program, else the one the build made; nullptr when neither opens or
    // has the entry point, with the reason in `error`. It stays open to the end of the process.
    static const ZXingModule* get(std::string* error = nullptr);

    // Opens the module at `path` and fills `module`; false with the reason in `error` when it
    // cannot be opened or lacks its entry point.
    static bool load(const std::string& path, ZXingModule* module, std::string* error);
};

}  // namespace media
