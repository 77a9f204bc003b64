#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/service/ModelObject.h"

// One variant of a filter: its image-processing steps in order, whether its overlay
// pictures come from the package's face folder, and an optional static blur after them.
class LirvaneFilterRecipe : public ModelObject {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<LirvaneFilterRecipe> initWithDictionary(const Json& dictionary);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    std::optional<bool> face() const { return face_; }
    void setFace(std::optional<bool> v) { face_ = v; }
    // The steps as the list gives them: objects with "type" and "params".
    const std::optional<Json>& recipe() const { return recipe_; }
    void setRecipe(std::optional<Json> v) { recipe_ = std::move(v); }
    const std::optional<std::string>& staticBlur() const { return staticBlur_; }
    void setStaticBlur(std::optional<std::string> v) { staticBlur_ = std::move(v); }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<bool> face_;
    std::optional<Json> recipe_;
    std::optional<std::string> staticBlur_;
};
