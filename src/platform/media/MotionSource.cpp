/*
 * Supplies motion readings from a recorded JSON file and decides which source the whole process
 * uses. The process-wide choice is made once under a lock, either by the first systemSource call
 * or by setSystemSource. A replay source holds one list for each sensor with its own position, and
 * both sensors step through the shared next function.
 */
#include "platform/media/MotionSource.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Shared.h"

namespace media {
namespace {

// chosen is kept apart from source because a null source is also a decision: without the flag, a
// machine with no replay file would look up the setting at each call.
struct SystemMotion {
    std::mutex mutex;
    bool chosen = false;
    std::shared_ptr<MotionSource> source;
};

std::vector<MotionVector> readSamples(const Json& root, const char* key) {
    std::vector<MotionVector> out;
    const Json* list = foundation::json::get(root, key);
    if (!foundation::json::isArray(list)) {
        return out;
    }
    // An entry that is not an array of three becomes a zero vector instead of being dropped, so
    // later samples keep their place in the sequence: [[1,2],[3,4,5]] gives (0,0,0), then (3,4,5).
    for (const auto& entry : *list) {
        MotionVector v;
        if (entry.is_array() && entry.size() == 3) {
            v.x = foundation::json::numberFromValue(entry[0]).value_or(0);
            v.y = foundation::json::numberFromValue(entry[1]).value_or(0);
            v.z = foundation::json::numberFromValue(entry[2]).value_or(0);
        }
        out.push_back(v);
    }
    return out;
}

}  // namespace

std::shared_ptr<MotionSource> MotionSource::systemSource() {
    auto& system = foundation::Shared<SystemMotion>::instance();
    std::lock_guard lock(system.mutex);
    if (!system.chosen) {
        system.chosen = true;
        if (auto file = foundation::Config::shared().optionalString("motion.replayFile")) {
            system.source = ReplayMotionSource::fromFile(*file);
        }
    }
    return system.source;
}

// Marks the choice as made, so a source installed before the first systemSource call, even a null
// one, keeps the replay setting from being read.
void MotionSource::setSystemSource(std::shared_ptr<MotionSource> source) {
    auto& system = foundation::Shared<SystemMotion>::instance();
    std::lock_guard lock(system.mutex);
    system.chosen = true;
    system.source = std::move(source);
}

ReplayMotionSource::ReplayMotionSource(std::vector<MotionVector> gyroscope,
                                       std::vector<MotionVector> accelerometer, bool loop)
    : gyroscope_(std::move(gyroscope)), accelerometer_(std::move(accelerometer)), loop_(loop) {}

std::shared_ptr<ReplayMotionSource> ReplayMotionSource::fromFile(const std::filesystem::path& path,
                                                                 foundation::Error* error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto root = in ? foundation::json::parse(text.str()) : std::nullopt;
    if (!root || !root->is_object()) {
        if (error) {
            *error = foundation::Error("LRVMotionErrorDomain", 1,
                                       {{foundation::kLocalizedDescriptionKey,
                                         "cannot read motion samples from " + path.string()}});
        }
        return nullptr;
    }
    return std::make_shared<ReplayMotionSource>(readSamples(*root, "gyroscope"),
                                                readSamples(*root, "accelerometer"),
                                                foundation::json::boolean(*root, "loop"));
}

std::optional<MotionVector> ReplayMotionSource::next(const std::vector<MotionVector>& samples,
                                                     std::size_t& index) {
    std::lock_guard lock(mutex_);
    if (samples.empty()) {
        return std::nullopt;
    }
    // With three samples the calls return 0, 1 and 2 and leave index at 3; the next call returns
    // nothing, or sample 0 when looping.
    if (index >= samples.size()) {
        if (!loop_) {
            return std::nullopt;
        }
        index = 0;
    }
    return samples[index++];
}

std::optional<MotionVector> ReplayMotionSource::nextGyroscope() {
    return next(gyroscope_, gyroIndex_);
}

std::optional<MotionVector> ReplayMotionSource::nextAccelerometer() {
    return next(accelerometer_, accelIndex_);
}

}  // namespace media
