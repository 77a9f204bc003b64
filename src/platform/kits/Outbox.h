#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

inline constexpr const char* kOutboxErrorDomain = "LRVOutboxErrorDomain";
enum OutboxErrorCode : long {
    kOutboxUnavailable = 1,
    kOutboxNoRecipient = 2,
    kOutboxWriteFailed = 3,
};

struct MailAttachment {
    std::vector<std::uint8_t> data;
    std::string mimeType;
    std::string fileName;
};

struct MailMessage {
    std::vector<std::string> toRecipients;
    std::optional<std::string> subject;
    std::string body;  // plain text
    std::vector<MailAttachment> attachments;
};

struct TextMessage {
    std::vector<std::string> recipients;
    std::string body;
};

// What the mail and message composers send: this system hands nothing to a mail server or
// a phone network. A sent mail becomes an RFC 5322 message file (*.eml, UTF-8, attachments
// in base64) and a sent text message a JSON file (*.json) in the outbox folder (setting
// "outbox.folder", else Media/Outbox in the sandbox). Whether mail or text messages can be
// sent follows the settings "mail.canSend" and "messages.canSend" (both true by default).
// Header fields are kept to one line, so text from outside cannot add headers.
class Outbox {
  public:
    static bool canSendMail();
    static bool canSendText();
    static std::filesystem::path folder();

    // The written file, or nullopt and `error`.
    static std::optional<std::filesystem::path> sendMail(const MailMessage& message,
                                                         foundation::Error* error = nullptr);
    static std::optional<std::filesystem::path> sendText(const TextMessage& message,
                                                         foundation::Error* error = nullptr);

    // The message text of a mail as it is written to the outbox.
    static std::string formatMail(const MailMessage& message, double date,
                                  const std::string& boundary);
};

}  // namespace kits
