/*
 * Loads a thumbnail's URL and file names from a dictionary and carries them through the archive.
 * Both ways in keep only the text elements of the name list.
 */
#include "app/filters/LirvaneFilterThumbnail.h"

namespace {

const bool thumbnailRegistered =
    foundation::Coding::registerClass<LirvaneFilterThumbnail>("LirvaneFilterThumbnail");

// Other kinds are skipped without a gap: ["a", 3, "b"] gives "a" and "b", so positions may differ
// from the source array.
std::vector<std::string> textElements(const Json& array) {
    std::vector<std::string> texts;
    for (const Json& element : array) {
        if (element.is_string())
            texts.push_back(element.get<std::string>());
    }
    return texts;
}

}  // namespace

std::shared_ptr<LirvaneFilterThumbnail> LirvaneFilterThumbnail::initWithDictionary(
    const Json& dictionary) {
    return make<LirvaneFilterThumbnail>(dictionary);
}

void LirvaneFilterThumbnail::loadDictionary(const Json& d) {
    fileURL_ = stringForKey(d, "URL");
    if (auto names = arrayForKey(d, "fileNames"))
        fileNames_ = textElements(*names);
}

void LirvaneFilterThumbnail::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    coder.encodeObject(fileURL_, "self.fileURL");
    // No key is written for an unset list, while an empty one is stored as an empty array, so the
    // two stay distinct after reading back.
    if (fileNames_) {
        foundation::ArchiveValue::Array names(fileNames_->begin(), fileNames_->end());
        coder.encodeObject(foundation::ArchiveValue(std::move(names)), "self.fileNames");
    }
}

void LirvaneFilterThumbnail::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    fileURL_ = coder.decodeString("self.fileURL");
    // Stays unset unless the archive holds an array here.
    fileNames_.reset();
    auto names = coder.decodeObject("self.fileNames");
    if (const auto* elements = names.elements()) {
        std::vector<std::string> texts;
        for (const auto& element : *elements) {
            if (const std::string* text = element.string())
                texts.push_back(*text);
        }
        fileNames_ = std::move(texts);
    }
}
