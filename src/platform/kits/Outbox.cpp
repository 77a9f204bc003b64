/*
 * Turns mails and text messages into files in one folder: a mail becomes an .eml, a text message a
 * .json. Both send methods first check a setting, then look for a usable recipient, and only then
 * build the content and pass it to writeFile. The caller gets the path of the finished file, or
 * nullopt with the error filled in when one was passed.
 */
#include "platform/kits/Outbox.h"

#include <ctime>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"

namespace kits {
namespace {

using foundation::Error;

Error outboxError(long code, const std::string& message) {
    return Error(kOutboxErrorDomain, code, {{foundation::kLocalizedDescriptionKey, message}});
}

std::string base64Text(const std::uint8_t* data, std::size_t size) {
    return foundation::Base64::encode(foundation::Base64::ByteView(data, size));
}

// Base64 in lines of 76 characters, as MIME wants.
std::string base64Lines(const std::uint8_t* data, std::size_t size) {
    // Encoded in one go and cut afterwards, so padding can only stand at the very end. 100 bytes
    // give 136 characters, hence lines of 76 and 60; empty data gives no line at all.
    const std::string all = base64Text(data, size);
    std::string out;
    for (std::size_t i = 0; i < all.size(); i += 76) {
        out += all.substr(i, 76) + "\r\n";
    }
    return out;
}

// One header line: control characters (CR, LF, …) become spaces.
std::string oneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
        // pass as control characters and be blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return out;
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// An RFC 2047 encoded word for text that is not plain ASCII.
std::string headerText(const std::string& text) {
    const std::string line = oneLine(text);
    if (isAscii(line))
        return line;
    // The bytes of "é", C3 A9, become =?UTF-8?B?w6k=?=.
    return "=?UTF-8?B?" +
           base64Text(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()) + "?=";
}

std::string quotedFileName(const std::string& name) {
    std::string out;
    for (char c : oneLine(name)) {
        // The name is placed between quotes in the part's headers, where a quote would end it and
        // a backslash would escape the next character. A name with nothing left becomes
        // "attachment".
        if (c != '"' && c != '\\' && c != '/')
            out += c;
    }
    return out.empty() ? "attachment" : out;
}

std::string mailDate(double seconds) {
    // Drops the fraction of a second. The fields are then taken in UTC, which the fixed +0000 in
    // the format relies on.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return text;
}

std::string uniqueName() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    // The generator is shared by all callers and changes with each draw, so draws must not
    // overlap.
    std::lock_guard lock(mutex);
    char text[64];
    // Milliseconds, then 16 hex digits: at 1.5 seconds the name starts with "1500-". The random
    // part separates messages made within the same millisecond.
    std::snprintf(text, sizeof text, "%.0f-%016llx", foundation::Clock::current().now() * 1000,
                  static_cast<unsigned long long>(random()));
    return text;
}

std::optional<std::filesystem::path> writeFile(const std::string& name, const std::string& content,
                                               Error* error) {
    const auto dir = Outbox::folder();
    // The folder may be one a setting names outside the sandbox: what is made on the way is
    // the user's alone.
    foundation::FileManager::createPrivateFolders(dir);
    const auto path = dir / name;
    // The content goes to a temporary name in the same folder and is renamed once the stream has
    // closed, so the final name does not appear on a half-written file.
    const auto temp = dir / (name + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        // A stream that failed to open ends up here as well, so a folder that could not be created
        // gives this same error.
        if (!out) {
            if (error)
                *error = outboxError(kOutboxWriteFailed, "the outbox cannot be written");
            return std::nullopt;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error)
            *error = outboxError(kOutboxWriteFailed, "the outbox cannot be written");
        return std::nullopt;
    }
    return path;
}

// Uses the same blank test as formatMail, so a mail that passes has at least one entry in its To
// line. A recipient of just CR LF turns into two spaces and does not count.
bool hasRecipient(const std::vector<std::string>& recipients) {
    for (const auto& r : recipients) {
        if (!oneLine(r).empty() && oneLine(r).find_first_not_of(' ') != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

bool Outbox::canSendMail() {
    return foundation::Config::shared().boolean("mail.canSend", true);
}

bool Outbox::canSendText() {
    return foundation::Config::shared().boolean("messages.canSend", true);
}

std::filesystem::path Outbox::folder() {
    if (auto configured = foundation::Config::shared().optionalString("outbox.folder")) {
        return *configured;
    }
    return foundation::Sandbox::home() / "Media" / "Outbox";
}

// The boundary must not occur inside a part, since it is not checked here. Date and boundary come
// from the caller, so equal arguments give equal text.
std::string Outbox::formatMail(const MailMessage& message, double date,
                               const std::string& boundary) {
    std::string to;
    for (const auto& r : message.toRecipients) {
        const std::string line = oneLine(r);
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        // Blank entries are skipped before joining: "a", " ", "b" give "To: a, b".
        to += (to.empty() ? "" : ", ") + line;
    }
    std::string out = "To: " + to + "\r\n";
    if (message.subject) {
        out += "Subject: " + headerText(*message.subject) + "\r\n";
    }
    out += "Date: " + mailDate(date) + "\r\nMIME-Version: 1.0\r\n";
    const auto* bodyData = reinterpret_cast<const std::uint8_t*>(message.body.data());
    // Carries its own headers and the empty line that ends them. It can therefore finish the
    // message's header block when there are no attachments, or stand as the first part after a
    // boundary.
    const std::string textPart =
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        base64Lines(bodyData, message.body.size());
    if (message.attachments.empty()) {
        return out + textPart;
    }
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    for (const auto& a : message.attachments) {
        const std::string type =
            oneLine(a.mimeType).empty() ? "application/octet-stream" : oneLine(a.mimeType);
        const std::string name = quotedFileName(a.fileName);
        // A boundary has to begin a line. The encoded data ends in CR LF, and for an empty
        // attachment the blank line after the headers serves instead.
        out += "--" + boundary + "\r\nContent-Type: " + type + "; name=\"" + name +
               "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
               "filename=\"" +
               name + "\"\r\n\r\n" + base64Lines(a.data.data(), a.data.size());
    }
    // The two trailing dashes mark the end of the last part.
    return out + "--" + boundary + "--\r\n";
}

std::optional<std::filesystem::path> Outbox::sendMail(const MailMessage& message, Error* error) {
    if (!canSendMail()) {
        if (error)
            *error = outboxError(kOutboxUnavailable, "this device cannot send mail");
        return std::nullopt;
    }
    if (!hasRecipient(message.toRecipients)) {
        if (error)
            *error = outboxError(kOutboxNoRecipient, "a mail needs a recipient");
        return std::nullopt;
    }
    const std::string name = uniqueName();
    // The boundary reuses the file's unique name. Its "=_" start cannot turn up in base64, where
    // "=" is only padding at the end.
    return writeFile(name + ".eml",
                     formatMail(message, foundation::Clock::current().now(), "=_" + name), error);
}

std::optional<std::filesystem::path> Outbox::sendText(const TextMessage& message, Error* error) {
    if (!canSendText()) {
        if (error)
            *error = outboxError(kOutboxUnavailable, "this device cannot send text messages");
        return std::nullopt;
    }
    if (!hasRecipient(message.recipients)) {
        if (error)
            *error = outboxError(kOutboxNoRecipient, "a text message needs a recipient");
        return std::nullopt;
    }
    // Recipients are stored as given, blank ones included, unlike in a mail's To line.
    const Json record = {{"recipients", message.recipients},
                         {"body", message.body},
                         {"date", foundation::Clock::current().now()}};
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    return writeFile(uniqueName() + ".json",
                     record.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", error);
}

}  // namespace kits
