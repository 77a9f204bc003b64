/*
 * Presses the message composer's send and cancel buttons and checks what its delegate is told. The
 * recording delegate gathers results in order, so a test can compare the entire list. Delegate,
 * recipients and body are set before send is pressed, and a successful send leaves a JSON file
 * whose path sentFile() gives.
 */
#include "platform/ui/MessageComposeViewController.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/foundation/Config.h"
#include "support/Fixtures.h"

namespace {

using testsupport::readFile;

class RecordingMessageDelegate : public ui::MessageComposeViewControllerDelegate {
  public:
    std::vector<ui::MessageComposeResult> results;
    void messageComposeViewController(ui::MessageComposeViewController&,
                                      ui::MessageComposeResult r) override {
        results.push_back(r);
    }
};

class MessageComposeViewControllerTest : public uitest::PresentingFixture {};

TEST_F(MessageComposeViewControllerTest, CanSendFollowsSettings) {
    EXPECT_TRUE(ui::MessageComposeViewController::canSendText());
    // The answer follows the setting without a new composer or a restart: the next call already
    // sees the stored false.
    foundation::Config::shared().set("messages.canSend", false);
    EXPECT_FALSE(ui::MessageComposeViewController::canSendText());
}

TEST_F(MessageComposeViewControllerTest, TextMessageIsWrittenToTheOutbox) {
    auto sms = std::make_shared<ui::MessageComposeViewController>();
    auto delegate = std::make_shared<RecordingMessageDelegate>();
    sms->setMessageComposeDelegate(delegate);
    sms->setRecipients({"09012345678"});
    sms->setBody("招待コード 1234");
    root->presentViewController(sms, false);
    sms->pressSend();
    // Comparing the whole vector also shows that one press gives exactly one result.
    ASSERT_EQ(delegate->results,
              std::vector<ui::MessageComposeResult>{ui::MessageComposeResult::Sent});
    ASSERT_TRUE(sms->sentFile().has_value());
    const Json sent = Json::parse(readFile(*sms->sentFile()));
    EXPECT_NE(sent.dump().find("09012345678"), std::string::npos);
    // The body is sought in the raw bytes, so the file has to hold the Japanese text unescaped.
    EXPECT_NE(readFile(*sms->sentFile()).find("招待コード 1234"), std::string::npos);
    // Cancel is reported even after a send, as a further result, hence the look at back().
    sms->pressCancel();
    EXPECT_EQ(delegate->results.back(), ui::MessageComposeResult::Cancelled);
}

TEST_F(MessageComposeViewControllerTest, TextMessageWithoutRecipientFails) {
    auto sms = std::make_shared<ui::MessageComposeViewController>();
    auto delegate = std::make_shared<RecordingMessageDelegate>();
    sms->setMessageComposeDelegate(delegate);
    sms->setBody("x");
    // No recipients were set, so the press reports Failed and leaves an error to read.
    sms->pressSend();
    EXPECT_EQ(delegate->results,
              std::vector<ui::MessageComposeResult>{ui::MessageComposeResult::Failed});
    EXPECT_TRUE(sms->lastError().has_value());
}

}  // namespace
