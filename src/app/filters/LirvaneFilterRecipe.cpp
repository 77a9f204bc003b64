/*
 * Loads one filter variant from its dictionary and moves it in and out of the archive. The step
 * list is written as a single CBOR value, while reading takes either that or a plain array under
 * the same key.
 */
#include "app/filters/LirvaneFilterRecipe.h"

namespace {
const bool recipeRegistered =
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
    // The steps are opaque to the list and only read when a filter renders: one packed
    // value keeps loading the list of every filter cheap.
    if (recipe_)
        coder.encodeObject(foundation::ArchiveValue::data(Json::to_cbor(*recipe_)), "self.recipe");
    coder.encodeObject(staticBlur_, "self.staticBlur");
}

void LirvaneFilterRecipe::initWithCoder(foundation::KeyedUnarchiver& coder) {
    ModelObject::initWithCoder(coder);
    face_ = decodeFlag(coder, "self.face");
    // Cleared first because the packed branch assigns only on success.
    recipe_.reset();
    const foundation::ArchiveValue steps = coder.decodeObject("self.recipe");
    if (const auto* packed = steps.bytes()) {
        // Strict parsing without exceptions: damaged or trailing bytes give a discarded value,
        // which is not an array, so the recipe stays unset instead of throwing.
        Json list = Json::from_cbor(*packed, true, false);
        if (list.is_array())
            recipe_ = std::move(list);
    } else {
        recipe_ = decodeJsonArray(coder, "self.recipe");
    }
    staticBlur_ = coder.decodeString("self.staticBlur");
}
