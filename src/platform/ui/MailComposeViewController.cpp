/*
 * Builds a mail sheet from a stored message and reports how it ended to a weakly held delegate.
 * Setters write to message_ and, once the fields exist, to the fields as well; viewDidLoad fills
 * the fields from message_. From then on the fields hold the current text, and message() merges
 * them over the stored copy, which pressSend hands to the outbox. Attachments live only in
 * message_, and layoutAttachments rebuilds their views from it.
 */
#include "platform/ui/MailComposeViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/Font.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {

namespace {

// Also the least height that layoutAttachments leaves the body.
constexpr double kFieldHeight = 40;
constexpr double kSheetMargin = 8;
constexpr double kCaptionHeight = 20;

// "1.2 MB", "48 KB", "512 bytes", as a mail program gives an attachment's size.
std::string attachmentSize(std::size_t bytes) {
    char text[32];
    // Units step at 1024. Kilobytes round to the nearest whole number by adding half a unit before
    // the integer division: 1500 bytes give 2012 / 1024 = 1 KB, 1536 give 2048 / 1024 = 2 KB.
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024 * 1024));
    else if (bytes >= 1024)
        std::snprintf(text, sizeof text, "%zu KB", (bytes + 512) / 1024);
    else
        std::snprintf(text, sizeof text, "%zu %s", bytes, bytes == 1 ? "byte" : "bytes");
    return text;
}

// An attached picture decoded no larger than `pixels` along its longer side needs; empty when
// the attachment is not a picture.
graphics::Image attachedPicture(const kits::MailAttachment& attachment, int pixels) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (attachment.mimeType.rfind("image/", 0) != 0)
        return {};
    const auto size = graphics::imagePixelSize(attachment.data);
    if (!size)
        return {};
    // The target is capped at the picture's own longer side, so a small picture is not asked for
    // at more than its real size. Data that fails to decode gives an empty image, and the
    // attachment then shows as a caption alone.
    const int longer = std::max(size->width, size->height);
    auto picture = graphics::decodeImageReduced(
        attachment.data, graphics::decodeReductionFor(longer, std::min(longer, pixels)));
    return picture.value_or(graphics::Image());
}

}  // namespace

MailComposeViewController::MailComposeViewController()
    : SheetViewController("New Message", "Cancel", "Send") {}

bool MailComposeViewController::canSendMail() {
    return kits::Outbox::canSendMail();
}

// Before the view loads only message_ changes, and viewDidLoad carries the value into the field.
// Afterwards the field must change too, because message() reads the recipients from there.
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
    // Before loading there is no body view to resize; viewDidLoad does the layout then, with
    // whatever has been attached by that time.
    if (isViewLoaded())
        layoutAttachments();
}

kits::MailMessage MailComposeViewController::message() const {
    kits::MailMessage m = message_;
    if (toField_)
        m.toRecipients = splitRecipients(toField_->text());
    // A subject that was never set stays absent while its field is empty, rather than becoming an
    // empty one. If one was set, the field decides, even after the user has cleared it.
    if (subjectField_ && (message_.subject || subjectField_->hasText()))
        m.subject = subjectField_->text();
    if (bodyView_)
        m.body = bodyView_->text();
    return m;
}

void MailComposeViewController::viewDidLoad() {
    SheetViewController::viewDidLoad();
    const double width = contentView()->bounds().width();
    toField_ =
        std::make_shared<TextField>(Rect(kSheetMargin, 0, width - 2 * kSheetMargin, kFieldHeight));
    toField_->setPlaceholder("To:");
    toField_->setKeyboardType(KeyboardType::EmailAddress);
    toField_->setText(joinRecipients(message_.toRecipients));
    subjectField_ = std::make_shared<TextField>(
        Rect(kSheetMargin, kFieldHeight, width - 2 * kSheetMargin, kFieldHeight));
    subjectField_->setPlaceholder("Subject:");
    subjectField_->setText(message_.subject);
    bodyView_ =
        std::make_shared<TextView>(Rect(kSheetMargin, 2 * kFieldHeight, width - 2 * kSheetMargin,
                                        contentView()->bounds().height() - 2 * kFieldHeight));
    bodyView_->setText(message_.body);
    for (const std::shared_ptr<View>& v :
         {std::shared_ptr<View>(toField_), std::shared_ptr<View>(subjectField_),
          std::shared_ptr<View>(bodyView_)})
        contentView()->addSubview(v);
    // Comes last because it resizes bodyView_, which must exist by now.
    layoutAttachments();
}

// Works from the bottom up: it sizes the pictures, adds up the height needed, places the views
// against the bottom edge and gives the body what remains. For a 320 by 480 area and one 600 by
// 400 picture, room is 400 / 2 - 20 = 180, the picture becomes 270 by 180, needed is 180 + 4 + 20
// + 8 = 212, the first view starts at y = 268 and the body gets 480 - 212 - 80 - 4 = 184.
void MailComposeViewController::layoutAttachments() {
    for (const auto& view : attachmentViews_)
        view->removeFromSuperview();
    attachmentViews_.clear();
    const Rect area = contentView()->bounds();
    const double width = area.width() - 2 * kSheetMargin;
    const double top = 2 * kFieldHeight;
    struct Item {
        std::string caption;
        std::string fileName;
        graphics::Image picture;
        double height = 0;  // the picture's, fitted to the width and its share of the room
    };
    std::vector<Item> items;
    std::size_t pictures = 0;
    // Width in device pixels, so pictures are decoded with enough detail for the screen's scale.
    const int pixels = int(std::ceil(width * Screen::mainScreen().scale()));
    for (const auto& attachment : message_.attachments) {
        Item item{attachment.fileName + " · " + attachmentSize(attachment.data.size()),
                  attachment.fileName, attachedPicture(attachment, pixels)};
        pictures += !item.picture.empty();
        items.push_back(std::move(item));
    }
    // The pictures share up to half of what is below the fields; the body keeps the rest.
    const double room =
        pictures
            ? std::max(0.0, (area.height() - top) / 2 - double(items.size()) * kCaptionHeight) /
                  double(pictures)
            : 0;
    double needed = 0;
    for (auto& item : items) {
        if (!item.picture.empty()) {
            const double aspect = double(item.picture.width()) / item.picture.height();
            // A wide picture is limited by the sheet's width, a tall one by its share of the room.
            item.height = std::min(room, width / aspect);
            needed += item.height + kSheetMargin / 2;
        }
        needed += kCaptionHeight;
    }
    // A margin under the last, as under the body.
    if (!items.empty())
        needed += kSheetMargin;
    // The sum above must match the steps y takes below, or the last caption would not end one
    // margin above the bottom.
    double y = area.height() - needed;
    for (const auto& item : items) {
        if (!item.picture.empty()) {
            const double aspect = double(item.picture.width()) / item.picture.height();
            auto view = std::make_shared<ImageView>(
                Rect(kSheetMargin, y, std::min(width, item.height * aspect), item.height));
            view->setContentMode(ContentMode::ScaleAspectFit);
            view->setImage(item.picture);
            view->setAccessibilityLabel("Attached picture " + item.fileName);
            attachmentViews_.push_back(view);
            y += item.height + kSheetMargin / 2;
        }
        auto label = std::make_shared<Label>(Rect(kSheetMargin, y, width, kCaptionHeight));
        label->setText(item.caption);
        label->setFont(graphics::Font::systemFont(12));
        label->setTextColor(graphics::Color::white(0.45));
        label->setAccessibilityLabel("Attachment " + item.caption);
        attachmentViews_.push_back(label);
        y += kCaptionHeight;
    }
    for (const auto& view : attachmentViews_)
        contentView()->addSubview(view);
    Rect body = bodyView_->frame();
    body.size.height = std::max(
        kFieldHeight, area.height() - needed - top - (items.empty() ? 0 : kSheetMargin / 2));
    bodyView_->setFrame(body);
}

// The result of each send replaces sentFile_, so a failed one leaves it empty. The error goes to
// the delegate only on failure.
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

// Reports the result and writes nothing itself; a delegate that wants to keep the draft can read
// message() from the controller it is given.
void MailComposeViewController::pressSaveDraft() {
    finish(MailComposeResult::Saved, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result,
                                       const std::optional<foundation::Error>& error) {
    // Editing ends before the delegate hears, as the delegate may dismiss the sheet in its
    // callback. With the delegate gone, nobody is told.
    if (isViewLoaded())
        view()->endEditing(true);
    if (auto d = mailComposeDelegate())
        d->mailComposeController(*this, result, error);
}

}  // namespace ui
