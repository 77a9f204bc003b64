#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/kits/Outbox.h"
#include "platform/ui/MailComposeViewControllerDelegate.h"
#include "platform/ui/SheetViewController.h"

namespace ui {

class TextField;
class TextView;

// The mail sheet. Sending writes the message to the outbox (kits::Outbox) as an RFC 5322
// file; the recipients, subject and body are what the sheet's fields hold then, so the
// user's edits count. Below the body, as a mail program shows them, the attachments: a
// picture as itself (fitted to the sheet's width), each with its name and size.
class MailComposeViewController : public SheetViewController {
  public:
    MailComposeViewController();

    static bool canSendMail();

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const {
        return delegate_.lock();
    }
    void setMailComposeDelegate(const std::shared_ptr<MailComposeViewControllerDelegate>& d) {
        delegate_ = d;
    }

    void setToRecipients(const std::vector<std::string>& recipients);
    void setSubject(const std::string& subject);
    // Only plain text is sent: an HTML body is sent as its text.
    void setMessageBody(const std::string& body, bool isHTML);
    void addAttachmentData(const std::vector<std::uint8_t>& data, const std::string& mimeType,
                           const std::string& fileName);

    // The message as it stands.
    kits::MailMessage message() const;
    // The file the last send wrote.
    const std::optional<std::filesystem::path>& sentFile() const { return sentFile_; }

    // The sheet's buttons (also the tests' way to press them).
    void pressSend();
    void pressCancel();
    void pressSaveDraft();

    void viewDidLoad() override;

    // The views that show the attachments, in order (a picture's, then its caption).
    const std::vector<std::shared_ptr<View>>& attachmentViews() const { return attachmentViews_; }

  protected:
    void cancelPressed() override { pressCancel(); }
    void actionPressed() override { pressSend(); }

  private:
    void finish(MailComposeResult result, const std::optional<foundation::Error>& error);
    // Lays the body and the attachments out again.
    void layoutAttachments();

    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
    kits::MailMessage message_;
    std::optional<std::filesystem::path> sentFile_;
    std::shared_ptr<TextField> toField_;
    std::shared_ptr<TextField> subjectField_;
    std::shared_ptr<TextView> bodyView_;
    std::vector<std::shared_ptr<View>> attachmentViews_;
};

}  // namespace ui
