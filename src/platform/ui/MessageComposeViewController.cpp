/*
 * Runs the text-message sheet: recipients and body start in message_, move into the two fields
 * when the view loads, and are read back from the fields after that. pressSend passes those
 * current values to the outbox and records either a file or an error. Every button ends in finish,
 * which closes editing and tells the delegate.
 */
#include "platform/ui/MessageComposeViewController.h"

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {

MessageComposeViewController::MessageComposeViewController()
    : SheetViewController("New Message", "Cancel", "Send") {}

bool MessageComposeViewController::canSendText() {
    return kits::Outbox::canSendText();
}

// The stored list answers only until the field exists; after that the user's edits win, split back
// out of the field's text.
std::vector<std::string> MessageComposeViewController::recipients() const {
    return toField_ ? splitRecipients(toField_->text()) : message_.recipients;
}

// Both copies are written, so the getter gives the new value whether or not the view has loaded.
void MessageComposeViewController::setRecipients(const std::vector<std::string>& recipients) {
    message_.recipients = recipients;
    if (toField_)
        toField_->setText(joinRecipients(recipients));
}

std::string MessageComposeViewController::body() const {
    return bodyView_ ? bodyView_->text() : message_.body;
}

void MessageComposeViewController::setBody(const std::string& body) {
    message_.body = body;
    if (bodyView_)
        bodyView_->setText(body);
}

void MessageComposeViewController::viewDidLoad() {
    SheetViewController::viewDidLoad();
    const double width = contentView()->bounds().width();
    toField_ = std::make_shared<TextField>(Rect(8, 0, width - 16, 40));
    toField_->setPlaceholder("To:");
    toField_->setKeyboardType(KeyboardType::PhonePad);
    toField_->setText(joinRecipients(message_.recipients));
    bodyView_ =
        std::make_shared<TextView>(Rect(8, 40, width - 16, contentView()->bounds().height() - 40));
    bodyView_->setText(message_.body);
    contentView()->addSubview(toField_);
    contentView()->addSubview(bodyView_);
}

void MessageComposeViewController::pressSend() {
    foundation::Error error;
    sentFile_ = kits::Outbox::sendText({recipients(), body()}, &error);
    // The outcome is stored before finish, because the delegate is called from inside it and
    // receives no error argument: it has to read lastError() or sentFile() from the sheet.
    if (sentFile_) {
        lastError_.reset();
        finish(MessageComposeResult::Sent);
    } else {
        lastError_ = error;
        finish(MessageComposeResult::Failed);
    }
}

void MessageComposeViewController::pressCancel() {
    finish(MessageComposeResult::Cancelled);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
    if (isViewLoaded())
        view()->endEditing(true);
    if (auto d = messageComposeDelegate())
        d->messageComposeViewController(*this, result);
}

}  // namespace ui
