/*
 * Exercises the mail sheet from its setters to the result its delegate gets. Sending goes through
 * the outbox, which writes an .eml file or refuses; the delegate hears of either and does the
 * dismissing. The message is read back with the edits made in the sheet's fields, so what the user
 * typed wins over what the setters gave. Attachments are laid out below the body, with a picture
 * where the data decodes as one.
 */
#include "platform/ui/MailComposeViewController.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Config.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "support/Fixtures.h"

namespace {

using testsupport::readFile;

// Keeps the results in order but just the latest error, since `error` is overwritten by each call,
// even with an empty one.
class RecordingMailDelegate : public ui::MailComposeViewControllerDelegate {
  public:
    std::vector<ui::MailComposeResult> results;
    std::optional<foundation::Error> error;
    void mailComposeController(ui::MailComposeViewController& controller,
                               ui::MailComposeResult result,
                               const std::optional<foundation::Error>& e) override {
        results.push_back(result);
        error = e;
        controller.dismissViewControllerAnimated(true);
    }
};

class MailComposeViewControllerTest : public uitest::PresentingFixture {};

TEST_F(MailComposeViewControllerTest, SentMailIsWrittenToTheOutbox) {
    ASSERT_TRUE(ui::MailComposeViewController::canSendMail());
    auto mail = std::make_shared<ui::MailComposeViewController>();
    auto delegate = std::make_shared<RecordingMailDelegate>();
    mail->setMailComposeDelegate(delegate);
    mail->setToRecipients({"support@example.com"});
    mail->setSubject("Help");
    mail->setMessageBody("Line one\nこんにちは", false);
    mail->addAttachmentData({1, 2, 3}, "text/plain", "log.txt");
    root->presentViewController(mail, true);
    // Lets the animated presentation finish, so the button is in its final place when its position
    // is taken.
    advance(1);
    ASSERT_EQ(root->presentedViewController(), mail);

    // The send button of the sheet's bar.
    const ui::Rect send =
        mail->actionButton()->convertRectToView(mail->actionButton()->bounds(), nullptr);
    // The rectangle was converted with no target view, which gives window coordinates as tap
    // expects; 5 in from the corner lands on the button.
    window->tap({send.x() + 5, send.y() + 5});
    ASSERT_EQ(delegate->results, std::vector<ui::MailComposeResult>{ui::MailComposeResult::Sent});
    ASSERT_TRUE(mail->sentFile().has_value());
    EXPECT_EQ(mail->sentFile()->extension(), ".eml");
    const std::string eml = readFile(*mail->sentFile());
    // Header lines in a mail file end in CRLF, so the search includes it and so proves that the
    // line stops there.
    EXPECT_NE(eml.find("To: support@example.com\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Subject: Help\r\n"), std::string::npos);
    EXPECT_NE(eml.find("log.txt"), std::string::npos);
    // The delegate dismissed the sheet with animation, so time has to pass before it is gone.
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(MailComposeViewControllerTest, EditsInTheSheetAreSent) {
    auto mail = std::make_shared<ui::MailComposeViewController>();
    mail->setToRecipients({"a@example.com"});
    mail->setMessageBody("body", false);
    root->presentViewController(mail, false);
    // Subview 0 of the content is the recipients' field; this lookup depends on the order in which
    // the sheet adds its views.
    auto to = std::dynamic_pointer_cast<ui::TextField>(mail->contentView()->subviews().at(0));
    ASSERT_TRUE(to);
    to->setText("a@example.com, b@example.com");
    const auto message = mail->message();
    // The field's text is split at the comma, and the space after it is dropped.
    EXPECT_EQ(message.toRecipients, (std::vector<std::string>{"a@example.com", "b@example.com"}));
    // A subject that was never set is absent, not an empty string.
    EXPECT_FALSE(message.subject.has_value());
    EXPECT_EQ(message.body, "body");
}

TEST_F(MailComposeViewControllerTest, MailResultsForCancelSaveAndFailure) {
    auto mail = std::make_shared<ui::MailComposeViewController>();
    auto delegate = std::make_shared<RecordingMailDelegate>();
    mail->setMailComposeDelegate(delegate);
    // The sheet is never presented here, and the three outcomes are still reported, one for each
    // press.
    mail->pressCancel();
    mail->pressSaveDraft();
    // No recipient: the outbox refuses and the delegate hears of the failure.
    mail->pressSend();
    const std::vector<ui::MailComposeResult> expected = {ui::MailComposeResult::Cancelled,
                                                         ui::MailComposeResult::Saved,
                                                         ui::MailComposeResult::Failed};
    EXPECT_EQ(delegate->results, expected);
    ASSERT_TRUE(delegate->error.has_value());
    // The refused send came last, so `error` holds what the outbox reported.
    EXPECT_EQ(delegate->error->domain, kits::kOutboxErrorDomain);
    EXPECT_FALSE(mail->sentFile().has_value());
}

TEST_F(MailComposeViewControllerTest, CanSendFollowsSettings) {
    // The setting is read when canSendMail() is called, so the change counts at once.
    foundation::Config::shared().set("mail.canSend", false);
    EXPECT_FALSE(ui::MailComposeViewController::canSendMail());
}

TEST_F(MailComposeViewControllerTest, AttachmentsAreShownUnderTheBodyWithTheirNamesAndSizes) {
    // Twice as wide as high and of a single colour, so that both can still be checked after
    // encoding and scaling.
    graphics::Image photo(400, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            auto* p = photo.pixel(x, y);
            p[0] = 200, p[1] = 60, p[2] = 40, p[3] = 255;
        }
    const auto jpeg = graphics::encodeJPEG(photo, 0.9);
    auto mail = std::make_shared<ui::MailComposeViewController>();
    mail->setMessageBody("Look at this", false);
    mail->addAttachmentData(jpeg, "image/jpeg", "photo.jpg");
    root->presentViewController(mail, false);
    // One added while the sheet is up is shown too; what is no picture shows by its name.
    mail->addAttachmentData(std::vector<std::uint8_t>(1536, 'x'), "text/plain", "notes.txt");
    // Declared as a PNG, but its three bytes do not decode, so it gets a caption and no picture.
    mail->addAttachmentData({1, 2, 3}, "image/png", "broken.png");
    const auto& views = mail->attachmentViews();
    ASSERT_EQ(views.size(), 4u) << "the picture, then a caption for each";
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(views[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->accessibilityLabel(),
              std::optional<std::string>("Attached picture photo.jpg"));
    EXPECT_NEAR(picture->frame().width() / picture->frame().height(), 2.0, 0.01);
    // JPEG is lossy, so the channel is compared within 6 of the 200 painted above.
    EXPECT_NEAR(picture->image().pixel(10, 10)[0], 200, 6);
    // Adding 512 before the division rounds to the nearest KB: 1536 bytes give 2048 / 1024 = 2.
    // The smallest attachment is shown in bytes, not as 0 KB.
    const std::vector<std::string> captions = {
        "Attachment photo.jpg · " + std::to_string((jpeg.size() + 512) / 1024) + " KB",
        "Attachment notes.txt · 2 KB", "Attachment broken.png · 3 bytes"};
    // The picture is views[0], so caption i is found at i + 1.
    for (std::size_t i = 0; i < captions.size(); ++i)
        EXPECT_EQ(views[i + 1]->accessibilityLabel(), std::optional<std::string>(captions[i]));
    // Top to bottom under the body, inside the sheet.
    const auto body = mail->contentView()->subviews().at(2);
    // Starts at the body's bottom edge and moves to the end of each view in turn, so an overlap or
    // a wrong order fails.
    double y = body->frame().maxY();
    for (const auto& view : views) {
        EXPECT_GE(view->frame().y(), y);
        y = view->frame().maxY();
    }
    EXPECT_LE(y, mail->contentView()->bounds().height());
}

}  // namespace
