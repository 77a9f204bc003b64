#include "platform/kits/CrashReporter.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/kits/AdKit.h"
#include "platform/kits/KitRecorder.h"

namespace kits {

namespace {
constexpr const char* kCrashReporterKit = "crashReporter";
}

CrashReporter& CrashReporter::shared() {
    return foundation::Shared<CrashReporter>::instance();
}

std::filesystem::path CrashReporter::logPath() {
    return foundation::Sandbox::caches() / "CrashReporter" / "log.txt";
}

void CrashReporter::start() {
    started_ = true;
    KitRecorder::shared().record(kCrashReporterKit, "start");
}

void CrashReporter::startWithAdKit() {
    start();
    AdKit::shared().start();
}

void CrashReporter::setBoolValue(bool value, const std::string& key) {
    KitRecorder::shared().record(kCrashReporterKit, "setBoolValue",
                                 {{"key", key}, {"value", value}});
}

void CrashReporter::setUserIdentifier(const std::string& identifier) {
    KitRecorder::shared().record(kCrashReporterKit, "setUserIdentifier",
                                 {{"identifier", identifier}});
}

void CrashReporter::setUserName(const std::string& name) {
    KitRecorder::shared().record(kCrashReporterKit, "setUserName", {{"name", name}});
}

void CrashReporter::log(const std::string& line) {
    KitRecorder::shared().record(kCrashReporterKit, "log", {{"line", line}});
    foundation::FileManager::appendToFile(line + '\n', logPath());
}

}  // namespace kits
