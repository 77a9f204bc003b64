#include "platform/media/ZXingModule.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/RuntimeLibrary.h"

namespace media {

namespace {

constexpr const char* kModuleName = "liblirvane-zxing.so";

}  // namespace

bool ZXingModule::load(const std::string& path, ZXingModule* module, std::string* error) {
    foundation::RuntimeLibrary opened;
    return opened.open(path.c_str(), "the QR Code reader", error) &&
           opened.resolve(module->readQR, "lirvane_zxing_read_qr", error);
}

const ZXingModule* ZXingModule::get(std::string* error) {
    return foundation::loadOnce<ZXingModule>(
        [](ZXingModule* module, std::string* failure) {
            // An installed program carries its module beside it; the tests' programs,
            // elsewhere in the build, use the one the build made.
            std::error_code ec;
            const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
            if (!ec) {
                const auto beside = program.parent_path() / kModuleName;
                if (std::filesystem::exists(beside, ec))
                    return load(beside.string(), module, failure);
            }
            return load(LIRVANE_ZXING_MODULE, module, failure);
        },
        error);
}

}  // namespace media
