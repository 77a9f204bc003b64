#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/service/ModelObject.h"

// One user the service suggests following after a sign-up; `candidateType` other than 0
// marks a friend of the member. `isSelected` is the tick for following.
class Celebrity : public ModelObject {
  public:
    // nullptr for anything but a dictionary.
    static std::shared_ptr<Celebrity> initWithDictionary(const Json& dictionary);

    const std::optional<std::string>& identifier() const { return identifier_; }
    void setIdentifier(const std::optional<std::string>& identifier) { identifier_ = identifier; }
    const std::optional<std::string>& displayName() const { return displayName_; }
    void setDisplayName(const std::optional<std::string>& name) { displayName_ = name; }
    const std::optional<std::string>& iconFile() const { return iconFile_; }
    void setIconFile(const std::optional<std::string>& iconFile) { iconFile_ = iconFile; }
    const std::optional<std::int64_t>& candidateType() const { return candidateType_; }
    void setCandidateType(const std::optional<std::int64_t>& type) { candidateType_ = type; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }
    // A friend of the member: a candidate type other than 0.
    bool isFriend() const { return candidateType_.value_or(0) != 0; }

  protected:
    void loadDictionary(const Json& dictionary) override;

  private:
    std::optional<std::string> identifier_;
    std::optional<std::string> displayName_;
    std::optional<std::string> iconFile_;
    std::optional<std::int64_t> candidateType_;
    bool isSelected_ = false;
};
