/*
 * Sends mail and text messages through Outbox and checks the files that stand for them. sendMail
 * and sendText answer with the path of the file written, which the tests read back, while
 * formatMail hands over the text itself. Sending hangs on two switches in the shared Config, and a
 * refused send gives no path and fills in the error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/Config.h"
#include "platform/kits/Outbox.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

using kits::Outbox;

namespace {

using testsupport::readFile;

class OutboxTest : public testsupport::Fixture {};

TEST_F(OutboxTest, MailBecomesAMessageFile) {
    ASSERT_TRUE(Outbox::canSendMail());
    kits::MailMessage mail{
        {"support@example.com"}, std::string("お問い合わせ"), "本文\nline 2", {}};
    foundation::Error error;
    const auto path = Outbox::sendMail(mail, &error);
    ASSERT_TRUE(path) << error.description();
    EXPECT_EQ(path->parent_path(), Outbox::folder());
    EXPECT_EQ(path->extension(), ".eml");
    const std::string text = readFile(*path);
    EXPECT_NE(text.find("To: support@example.com\r\n"), std::string::npos);
    // Mail headers carry ASCII, so the Japanese subject has to go as a base64 encoded word.
    EXPECT_NE(text.find("Subject: =?UTF-8?B?44GK5ZWP44GE5ZCI44KP44Gb?=\r\n"), std::string::npos);
    EXPECT_NE(text.find("Date: Thu, 01 Jan 2026 00:00:00 +0000\r\n"), std::string::npos);
    EXPECT_NE(text.find("5pys5paHCmxpbmUgMg=="), std::string::npos);  // the body in base64
}

TEST_F(OutboxTest, HeaderInjectionIsFlattenedAndAttachmentsAreEncoded) {
    kits::MailMessage mail{{"a@example.com\r\nBcc: victim@example.com"},
                           std::string("Hi\r\nX-Evil: 1"),
                           "body",
                           {{{0, 1, 2, 255}, "image/png", "pic\"\r\n.png"}}};
    const std::string text = Outbox::formatMail(mail, 0, "BOUNDARY");
    // The search includes the line break: the injected words may stay inside the To value, but
    // must not start a header line of their own.
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_EQ(text.find("\r\nX-Evil:"), std::string::npos);
    EXPECT_NE(text.find("Content-Type: multipart/mixed; boundary=\"BOUNDARY\""), std::string::npos);
    // The quote, CR and LF after "pic" come out as two spaces, so the name can neither close its
    // quotes nor break the line.
    EXPECT_NE(text.find("filename=\"pic  .png\""), std::string::npos);
    // Four bytes give one full base64 group (AAEC) and a padded one (/w==).
    EXPECT_NE(text.find("AAEC/w=="), std::string::npos);
    EXPECT_NE(text.find("--BOUNDARY--\r\n"), std::string::npos);
}

TEST_F(OutboxTest, TextMessageBecomesAJsonFile) {
    const auto path = Outbox::sendText({{"support@example.com"}, "hello"});
    ASSERT_TRUE(path);
    const auto record = foundation::json::parse(readFile(*path));
    ASSERT_TRUE(record);
    EXPECT_EQ(foundation::json::string(*record, "body"), "hello");
}

TEST_F(OutboxTest, RefusalsAreErrors) {
    foundation::Error error;
    // Blank and empty addresses count as none, even though the list has two entries.
    EXPECT_FALSE(Outbox::sendMail({{" ", ""}, std::nullopt, "x", {}}, &error));
    EXPECT_EQ(error.code, kits::kOutboxNoRecipient);
    foundation::Config::shared().set("mail.canSend", false);
    foundation::Config::shared().set("messages.canSend", false);
    EXPECT_FALSE(Outbox::canSendMail());
    EXPECT_FALSE(Outbox::sendMail({{"a@example.com"}, std::nullopt, "x", {}}, &error));
    EXPECT_EQ(error.code, kits::kOutboxUnavailable);
    EXPECT_FALSE(Outbox::sendText({{"a@example.com"}, "x"}, &error));
    EXPECT_EQ(error.code, kits::kOutboxUnavailable);
    // A refusal has to come before the folder is made, not just before the file is written.
    EXPECT_FALSE(std::filesystem::exists(Outbox::folder()));
}

}  // namespace
