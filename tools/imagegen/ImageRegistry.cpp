#include "imagegen/ImageRegistry.h"

#include <map>

#include "platform/graphics/Context.h"

namespace imagegen {

ImageRegistry& ImageRegistry::shared() {
    static ImageRegistry registry;
    return registry;
}

void ImageRegistry::add(std::string name, graphics::Size size, DrawFunction draw,
                        std::vector<int> scales) {
    entries_.push_back({std::move(name), size, std::move(draw), std::move(scales)});
}

std::vector<std::string> ImageRegistry::duplicateNames() const {
    std::map<std::string, int> counts;
    for (const auto& entry : entries_)
        ++counts[entry.name];
    std::vector<std::string> duplicates;
    for (const auto& [name, count] : counts) {
        if (count > 1)
            duplicates.push_back(name);
    }
    return duplicates;
}

graphics::Image ImageRegistry::render(const Entry& entry, double scale) {
    graphics::Context context(entry.size, false, scale);
    context.save();
    entry.draw(context, entry.size);
    context.restore();
    return context.makeImage();
}

Registration::Registration(std::string name, graphics::Size size, DrawFunction draw,
                           std::vector<int> scales) {
    ImageRegistry::shared().add(std::move(name), size, std::move(draw), std::move(scales));
}

}  // namespace imagegen
