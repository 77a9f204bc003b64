/*
 * Wraps the standard preferences store: callbacks fill the defaults or change values, and images
 * are kept as PNG data.
 */
#include "app/support/NSUserDefaults+Helper.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

namespace Helper {

void setDefault(const std::function<void(Json& defaults)>& fill) {
    Json defaults = Json::object();
    if (fill)
        fill(defaults);
    // Runs even without a callback, registering an empty dictionary.
    foundation::UserDefaults::standard().registerDefaults(defaults);
}

void synchronize(const std::function<void(foundation::UserDefaults& defaults)>& changes) {
    auto& store = foundation::UserDefaults::standard();
    if (changes)
        changes(store);
    // Flushing comes after the callback so that its writes are included.
    store.synchronize();
}

void setImage(foundation::UserDefaults&, const graphics::Image& image, const std::string& forKey) {
    foundation::UserDefaults::standard().setData(graphics::encodePNG(image), forKey);
}

std::optional<graphics::Image> imageForKey(foundation::UserDefaults&, const std::string& key) {
    auto data = foundation::UserDefaults::standard().dataForKey(key);
    if (!data)
        return std::nullopt;
    auto image = graphics::decodeImage(*data);
    if (!image)
        return std::nullopt;
    // Callers get scale 1 whatever scale the decoder set.
    image->setScale(1.0);
    return image;
}

}  // namespace Helper
