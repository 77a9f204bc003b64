/*
 * Declares the text-message sheet, which keeps a message, shows it in two fields and remembers how
 * the last send went. The base sheet's cancel and action hooks lead to the public press methods,
 * so a tap and a direct call take the same path.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/Outbox.h"
#include "platform/ui/MessageComposeViewControllerDelegate.h"
#include "platform/ui/SheetViewController.h"

namespace ui {

class TextField;
class TextView;

// The text-message sheet. Sending writes the message to the outbox (kits::Outbox) as a
// JSON file.
class MessageComposeViewController : public SheetViewController {
  public:
    MessageComposeViewController();

    static bool canSendText();

    // Null when no delegate was set or it has since been destroyed.
    std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return delegate_.lock();
    }
    void setMessageComposeDelegate(const std::shared_ptr<MessageComposeViewControllerDelegate>& d) {
        delegate_ = d;
    }

    std::vector<std::string> recipients() const;
    void setRecipients(const std::vector<std::string>& recipients);
    std::string body() const;
    void setBody(const std::string& body);

    // Empty before the first send and after a failed one; cancelling leaves it alone.
    const std::optional<std::filesystem::path>& sentFile() const { return sentFile_; }
    const std::optional<foundation::Error>& lastError() const { return lastError_; }

    void pressSend();
    void pressCancel();

    void viewDidLoad() override;

  protected:
    void cancelPressed() override { pressCancel(); }
    void actionPressed() override { pressSend(); }

  private:
    void finish(MessageComposeResult result);

    // Weak, so the sheet does not keep its delegate alive.
    std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
    // Holds what the setters gave; edits made in the fields are not written back here.
    kits::TextMessage message_;
    std::optional<std::filesystem::path> sentFile_;
    std::optional<foundation::Error> lastError_;
    // Null until viewDidLoad, which is how the getters and setters tell where the current text is.
    std::shared_ptr<TextField> toField_;
    std::shared_ptr<TextView> bodyView_;
};

}  // namespace ui
