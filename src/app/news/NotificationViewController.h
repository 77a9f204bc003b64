#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/uikit/SNSBaseViewController.h"

// The root screen of the news tab. A push opened by the user reaches it as one pending
// action (a kind and one or two identifiers) that it carries out when it next appears;
// storing the action also skips the reload of that appearance.
class NotificationViewController : public SNSBaseViewController {
  public:
    void viewDidLoad() override;

    // Kinds "post", "popular", "user", "wallpaper" and "notification".
    void pushHandling(const std::string& type, std::optional<std::int64_t> withIdentifier);
    // Kind "comment".
    void pushHandling(const std::string& type, std::optional<std::int64_t> withPostIdentifier,
                      std::optional<std::int64_t> withCommentIdentifier);

    const std::optional<std::string>& pushHandlingStr() const { return pushHandlingStr_; }
    const std::optional<std::int64_t>& pushParam_identifier() const {
        return pushParam_identifier_;
    }
    const std::optional<std::int64_t>& pushParam_identifier2() const {
        return pushParam_identifier2_;
    }

  private:
    std::optional<std::string> pushHandlingStr_;
    std::optional<std::int64_t> pushParam_identifier_;
    std::optional<std::int64_t> pushParam_identifier2_;
};
