#include "platform/ui/MailComposeViewController.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {

MailComposeViewController::MailComposeViewController()
    : SheetViewController("New Message", "Cancel", "Send") {}

bool MailComposeViewController::canSendMail() {
    return kits::Outbox::canSendMail();
}

void MailComposeViewController::setToRecipients(const std::vector<std::string>& recipients) {
    message_.toRecipients = recipients;
    if (toField_)
        toField_->setText(joinRecipients(recipients));
}

void MailComposeViewController::setSubject(const std::string& subject) {
    message_.subject = subject;
    if (subjectField_)
        subjectField_->setText(subject);
}

void MailComposeViewController::setMessageBody(const std::string& body, bool isHTML) {
    message_.body = body;
    if (bodyView_)
        bodyView_->setText(body);
}

void MailComposeViewController::addAttachmentData(const std::vector<std::uint8_t>& data,
                                                  const std::string& mimeType,
                                                  const std::string& fileName) {
    message_.attachments.push_back({data, mimeType, fileName});
}

kits::MailMessage MailComposeViewController::message() const {
    kits::MailMessage m = message_;
    if (toField_)
        m.toRecipients = splitRecipients(toField_->text());
    if (subjectField_ && (message_.subject || subjectField_->hasText()))
        m.subject = subjectField_->text();
    if (bodyView_)
        m.body = bodyView_->text();
    return m;
}

void MailComposeViewController::viewDidLoad() {
    SheetViewController::viewDidLoad();
    const double width = contentView()->bounds().width();
    toField_ = std::make_shared<TextField>(Rect(8, 0, width - 16, 40));
    toField_->setPlaceholder("To:");
    toField_->setKeyboardType(KeyboardType::EmailAddress);
    toField_->setText(joinRecipients(message_.toRecipients));
    subjectField_ = std::make_shared<TextField>(Rect(8, 40, width - 16, 40));
    subjectField_->setPlaceholder("Subject:");
    subjectField_->setText(message_.subject);
    bodyView_ =
        std::make_shared<TextView>(Rect(8, 80, width - 16, contentView()->bounds().height() - 80));
    bodyView_->setText(message_.body);
    for (const std::shared_ptr<View>& v :
         {std::shared_ptr<View>(toField_), std::shared_ptr<View>(subjectField_),
          std::shared_ptr<View>(bodyView_)})
        contentView()->addSubview(v);
}

void MailComposeViewController::pressSend() {
    foundation::Error error;
    sentFile_ = kits::Outbox::sendMail(message(), &error);
    if (sentFile_) {
        finish(MailComposeResult::Sent, std::nullopt);
    } else {
        finish(MailComposeResult::Failed, error);
    }
}

void MailComposeViewController::pressCancel() {
    finish(MailComposeResult::Cancelled, std::nullopt);
}

void MailComposeViewController::pressSaveDraft() {
    finish(MailComposeResult::Saved, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result,
                                       const std::optional<foundation::Error>& error) {
    if (isViewLoaded())
        view()->endEditing(true);
    if (auto d = mailComposeDelegate())
        d->mailComposeController(*this, result, error);
}

}  // namespace ui
