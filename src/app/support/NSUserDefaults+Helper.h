#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"

namespace foundation {
class UserDefaults;
}
namespace graphics {
class Image;
}

// Helpers on the user-defaults store.
namespace Helper {

// Calls `fill` with an empty dictionary, then registers what it put there as the
// standard store's defaults (in memory for this process only).
void setDefault(const std::function<void(Json& defaults)>& fill);
// Calls `changes` with the standard store, then flushes it.
void synchronize(const std::function<void(foundation::UserDefaults& defaults)>& changes);
// The image as PNG data under `forKey`. Like the reading below it always works on the
// standard store, whatever store it is called on; it does not flush.
void setImage(foundation::UserDefaults& defaults, const graphics::Image& image,
              const std::string& forKey);
// The image under `key`, redrawn at scale 1; nullopt when absent or not an image.
std::optional<graphics::Image> imageForKey(foundation::UserDefaults& defaults,
                                           const std::string& key);

}  // namespace Helper
