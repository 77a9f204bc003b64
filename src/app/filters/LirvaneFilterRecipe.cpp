#include "app/filters/LirvaneFilterRecipe.h"

namespace {
const bool registered =
    foundation::Coding::registerClass<LirvaneFilterRecipe>("LirvaneFilterRecipe");
}

std::shared_ptr<LirvaneFilterRecipe> LirvaneFilterRecipe::initWithDictionary(
    const Json& dictionary) {
    return make<LirvaneFilterRecipe>(dictionary);
}

void LirvaneFilterRecipe::loadDictionary(const Json& d) {
    face_ = flagForKey(d, "face");
    recipe_ = arrayForKey(d, "recipe");
    staticBlur_ = stringForKey(d, "staticBlur");
}

void LirvaneFilterRecipe::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    ModelObject::encodeWithCoder(coder);
    encodeFlag(coder, face_, "self.face");
    if (recipe_)
        coder.encodeObject(foundation::ArchiveValue::fromJson(*recipe_), "self.recipe");
    coder.encodeObject(staticBlur_, "self.staticBlur");
}

void LirvaneFilterRecipe::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    face_ = decodeFlag(coder, "self.face");
    recipe_ = decodeJsonArray(coder, "self.recipe");
    staticBlur_ = coder.decodeString("self.staticBlur");
}
