#pragma once

namespace ui {

class MessageComposeViewController;

// The platform's result codes.
enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

// Apart from the sheet so that a screen which only hears the result need not bring in the
// outbox and <filesystem> with the sheet's header.
class MessageComposeViewControllerDelegate {
  public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    // The sheet stays up: the delegate dismisses it.
    virtual void messageComposeViewController(MessageComposeViewController& controller,
                                              MessageComposeResult didFinishWithResult) {}
};

}  // namespace ui
