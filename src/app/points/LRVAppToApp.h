/*
 * Declares an archivable record that is filled either from a point item or by an unarchiver. It
 * has no setters, so its values stay as they were once it is filled.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/service/ModelObject.h"

class LRVPointItem;

// What the device remembers about one promoted application: whether it was already
// installed when its offer was first seen.
class LRVAppToApp : public ModelObject {
  public:
    // Always returns a new record; text and dates the item lacks stay empty.
    static std::shared_ptr<LRVAppToApp> initWithPointItem(const LRVPointItem& item);

    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::optional<std::string>& appId() const { return appId_; }
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& urlScheme() const { return urlScheme_; }
    bool isAlreadyHave() const { return isAlreadyHave_; }
    const std::optional<double>& displayEndDate() const { return displayEndDate_; }

  private:
    std::optional<std::string> appId_;
    std::optional<std::string> name_;
    std::optional<std::string> urlScheme_;
    // False until filled, so a default-made record does not claim the application was there.
    bool isAlreadyHave_ = false;
    std::optional<double> displayEndDate_;
};
