#include "platform/media/ZXingModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace media {

namespace {

constexpr const char* kModuleName = "liblirvane-zxing.so";

}  // namespace

bool ZXingModule::load(const std::string& path, ZXingModule* module, std::string* error) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        *error = "the QR Code reader cannot be loaded: " + std::string(reason ? reason : path);
        return false;
    }
    module->readQR =
        reinterpret_cast<decltype(module->readQR)>(::dlsym(handle, "lirvane_zxing_read_qr"));
    if (!module->readQR) {
        *error = path + " has no lirvane_zxing_read_qr";
        ::dlclose(handle);
        return false;
    }
    return true;
}

const ZXingModule* ZXingModule::get(std::string* error) {
    static std::once_flag once;
    static ZXingModule module;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [] {
        // An installed program carries its module beside it; the tests' programs, elsewhere in
        // the build, use the one the build made.
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            const auto beside = program.parent_path() / kModuleName;
            if (std::filesystem::exists(beside, ec)) {
                complete = load(beside.string(), &module, &failure);
                return;
            }
        }
        complete = load(LIRVANE_ZXING_MODULE, &module, &failure);
    });
    if (!complete && error)
        *error = failure;
    return complete ? &module : nullptr;
}

}  // namespace media
