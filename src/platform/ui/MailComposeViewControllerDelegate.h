#pragma once

#include <optional>

#include "platform/foundation/Error.h"

namespace ui {

class MailComposeViewController;

// The platform's result codes.
enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

// Apart from the sheet so that a screen which only hears the result need not bring in the
// outbox and <filesystem> with the sheet's header.
class MailComposeViewControllerDelegate {
  public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // The sheet stays up: the delegate dismisses it.
    virtual void mailComposeController(MailComposeViewController& controller,
                                       MailComposeResult didFinishWithResult,
                                       const std::optional<foundation::Error>& error) {}
};

}  // namespace ui
