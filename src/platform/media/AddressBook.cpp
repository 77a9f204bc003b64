/*
 * Reads contacts from vCard files and answers questions about access and sort order from the
 * settings. allPeople checks access, gathers and sorts the .vcf files, and hands each file's text
 * to parseVCards. There unfold first joins continued lines, parseLine splits each into name,
 * parameters and value, and the value is then decoded, converted to UTF-8 and split, in that
 * order. Lines that do not parse are skipped, so one bad line does not lose the card. No parsed
 * data is kept between calls.
 */
#include "platform/media/AddressBook.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Sandbox.h"

namespace media {
namespace {

// The lambda takes unsigned char because toupper is undefined for negative values, which bytes
// above 0x7F can be as plain char.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Turns "=C3=A9" into the two bytes C3 A9. An "=" without two hex digits after it is kept as it
// stands, which also keeps stoi from throwing. Soft line breaks are already gone, since unfold
// removes them.
std::string decodeQuotedPrintable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Text in another character set becomes UTF-8; text that cannot be converted stays.
std::string toUTF8(const std::string& text, const std::string& charset) {
    if (charset.empty() || upper(charset) == "UTF-8" || upper(charset) == "US-ASCII") {
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Allows four output bytes for each input byte plus room for a terminator: 10 bytes in gives
    // 44. Should the result still not fit, ICU reports a failure and the text is returned
    // unconverted.
    std::string out(text.size() * 4 + 4, '\0');
    const int32_t length =
        ucnv_convert("UTF-8", charset.c_str(), out.data(), static_cast<int32_t>(out.size()),
                     text.data(), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        return text;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Splits a structured value at unescaped separators and undoes the escapes.
std::vector<std::string> splitValue(const std::string& value, char separator) {
    // Starting with one empty part means the result is never empty, which callers rely on when
    // they take parts[0] or front(). "Doe;John;" gives "Doe", "John" and an empty third part.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The escaped character is consumed here, so "\;" adds a semicolon without starting a new
        // part. A lone backslash at the very end is kept as text.
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            parts.back() += (n == 'n' || n == 'N') ? '\n' : n;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Splitting at NUL leaves ordinary text in one piece, so only the escapes are undone.
std::string unescape(const std::string& value) {
    return splitValue(value, '\0').front();
}

struct Property {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;  // upper-case names
    std::string value;

    // v must be given in upper case, since only the stored value is converted. A bare parameter
    // has no name and is tried as both TYPE and ENCODING, so "PHOTO;BASE64:" answers to ENCODING
    // with BASE64.
    bool has(const std::string& param, const std::string& v) const {
        for (const auto& [n, pv] : params) {
            if ((n == param || (n.empty() && param == "TYPE") ||
                 (n.empty() && param == "ENCODING")) &&
                upper(pv) == v) {
                return true;
            }
        }
        return false;
    }
    // Returns the first match. A missing parameter gives an empty string, which toUTF8 takes as no
    // conversion needed.
    std::string param(const std::string& name) const {
        for (const auto& [n, v] : params) {
            if (n == name)
                return v;
        }
        return {};
    }
};

// "item1.TEL;TYPE=cell,voice:123" becomes name TEL, two TYPE parameters "cell" and "voice", and
// value "123". The value stays raw, because how to decode it depends on the parameters. A line
// without a colon outside quotes gives nothing.
std::optional<Property> parseLine(const std::string& line) {
    // The name and parameters end at the first ":" outside quotes.
    bool quoted = false;
    std::size_t colon = std::string::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    Property p;
    std::vector<std::string> head = splitValue(line.substr(0, colon), ';');
    std::string name = upper(head.front());
    if (const auto dot = name.rfind('.'); dot != std::string::npos) {
        name.erase(0, dot + 1);  // "item1.TEL"
    }
    p.name = name;
    for (std::size_t i = 1; i < head.size(); ++i) {
        const auto eq = head[i].find('=');
        if (eq == std::string::npos) {
            p.params.emplace_back("", head[i]);  // vCard 2.1 bare types: "TEL;CELL"
        } else {
            std::string v = head[i].substr(eq + 1);
            // Quotes go before the split at commas, so TYPE="voice,cell" yields the same two
            // parameters as the unquoted form.
            v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
            for (const auto& each : splitValue(v, ',')) {
                p.params.emplace_back(upper(head[i].substr(0, eq)), each);
            }
        }
    }
    p.value = line.substr(colon + 1);
    return p;
}

// Whether a property asks for quoted-printable values: found once its name and
// parameters (up to the first ":" outside quotes) are complete, looking only at those.
class QuotedPrintableCheck {
  public:
    void restart() { *this = QuotedPrintableCheck(); }
    // Looks at what was appended to `line` since the last call.
    bool check(const std::string& line) {
        // scanned_ survives between calls, so a line folded many times is not scanned again from
        // its start. unfold shortens a line only after this has returned true, when scanning is
        // over, so the position cannot go stale.
        for (; !decided_ && scanned_ < line.size(); ++scanned_) {
            if (line[scanned_] == '"') {
                quoted_ = !quoted_;
            } else if (line[scanned_] == ':' && !quoted_) {
                decided_ = true;
                // Searches the whole head in upper case, which finds both
                // "ENCODING=QUOTED-PRINTABLE" and the bare form without a parameter name.
                quotedPrintable_ =
                    upper(line.substr(0, scanned_)).find("QUOTED-PRINTABLE") != std::string::npos;
            }
        }
        return quotedPrintable_;
    }

  private:
    std::size_t scanned_ = 0;
    bool quoted_ = false;
    bool decided_ = false;
    bool quotedPrintable_ = false;
};

// Joins folded lines: a line that starts with a space or tab continues the one before; a
// quoted-printable line that ends with "=" continues on the next. Each byte is looked at
// a fixed number of times, however many pieces a line is folded into.
std::vector<std::string> unfold(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool continueQP = false;
    QuotedPrintableCheck quotedPrintable;
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed only; a carriage return left behind would hide a final
        // "=" from the continuation test.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // This case comes first because a space at the start of a quoted-printable continuation is
        // content and must stay. In an ordinary fold the first character is only a marker and is
        // dropped: "NOTE:ab" then " cd" gives "NOTE:abcd".
        if (continueQP && !lines.empty()) {
            lines.back() += line;
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().append(line, 1);
        } else {
            lines.push_back(std::move(line));
            quotedPrintable.restart();
        }
        std::string& last = lines.back();
        continueQP = quotedPrintable.check(last) && !last.empty() && last.back() == '=';
        // The final "=" is a soft break, not data. Removing it lets "J=C3=" followed by "=A9" join
        // as "J=C3=A9", which decodes properly.
        if (continueQP)
            last.pop_back();
    }
    return lines;
}

}  // namespace

AddressBookAuthorizationStatus AddressBook::authorizationStatus() {
    const std::string value =
        foundation::Config::shared().string("contacts.authorization", "authorized");
    if (value == "denied")
        return AddressBookAuthorizationStatus::Denied;
    if (value == "restricted")
        return AddressBookAuthorizationStatus::Restricted;
    if (value == "notDetermined")
        return AddressBookAuthorizationStatus::NotDetermined;
    // A value that matches none of the three names counts as authorized.
    return AddressBookAuthorizationStatus::Authorized;
}

void AddressBook::requestAccess(AccessHandler handler) {
    // The status is read before the hand-over, so the answer reflects the setting at the time of
    // the call, not when the worker runs.
    const auto status = authorizationStatus();
    foundation::dispatch::global([handler = std::move(handler), status] {
        // Calling an empty std::function would throw on the worker thread.
        if (!handler)
            return;
        // Asking when nothing was decided yet grants access, as a user who agrees would.
        const bool granted = status == AddressBookAuthorizationStatus::Authorized ||
                             status == AddressBookAuthorizationStatus::NotDetermined;
        std::optional<foundation::Error> error;
        if (!granted) {
            error = foundation::Error(
                kAddressBookErrorDomain, kAddressBookAccessDenied,
                {{foundation::kLocalizedDescriptionKey, "access to contacts is not allowed"}});
        }
        handler(granted, error);
    });
}

std::filesystem::path AddressBook::folder() {
    if (auto configured = foundation::Config::shared().optionalString("contacts.folder")) {
        return *configured;
    }
    return foundation::Sandbox::home() / "Media" / "Contacts";
}

ContactSortOrdering AddressBook::sortOrdering() {
    return foundation::Config::shared().string("contacts.sortOrdering", "firstName") == "lastName"
               ? ContactSortOrdering::ByLastName
               : ContactSortOrdering::ByFirstName;
}

std::vector<Contact> AddressBook::parseVCards(const std::string& text) {
    std::vector<Contact> out;
    std::optional<Contact> card;
    // Counts nested cards, as a card may hold another one. Only properties at depth 1 are read, so
    // BEGIN, BEGIN, END, END yields one contact without the inner card's details.
    int depth = 0;
    for (const auto& line : unfold(text)) {
        auto property = parseLine(line);
        if (!property) {
            continue;
        }
        const std::string value = upper(property->value);
        if (property->name == "BEGIN" && value == "VCARD") {
            if (depth++ == 0)
                card = Contact{};
            continue;
        }
        if (property->name == "END" && value == "VCARD") {
            // An END without a BEGIN is ignored, so depth never drops below zero. A card still
            // open when the text ends is not added.
            if (depth > 0 && --depth == 0 && card) {
                out.push_back(std::move(*card));
                card.reset();
            }
            continue;
        }
        if (!card || depth != 1) {
            continue;
        }
        std::string raw = property->value;
        // Quoted-printable is undone before the character set is converted, because the encoded
        // bytes are in that character set. PHOTO skips the conversion, as its value is image data
        // or an address and not text.
        if (property->has("ENCODING", "QUOTED-PRINTABLE")) {
            raw = decodeQuotedPrintable(raw);
        }
        if (property->name != "PHOTO") {
            raw = toUTF8(raw, property->param("CHARSET"));
        }
        if (property->name == "N") {
            const auto parts = splitValue(raw, ';');
            // Empty parts leave the optional unset, so ";John" sets a first name and no last name.
            if (!parts[0].empty())
                card->lastName = parts[0];
            if (parts.size() > 1 && !parts[1].empty())
                card->firstName = parts[1];
        } else if (property->name == "TEL") {
            std::string number = unescape(raw);
            // A number may be stored as a URI: "tel:+123" becomes "+123". The prefix is matched in
            // lower case only.
            if (number.rfind("tel:", 0) == 0)
                number.erase(0, 4);
            card->phoneNumbers.push_back(number);
        } else if (property->name == "EMAIL") {
            card->emails.push_back(unescape(raw));
        } else if (property->name == "PHOTO") {
            // In "data:image/png;base64,AAAA" the image starts after the first comma, and the part
            // before it must name base64. A photo given as any other kind of address leaves
            // imageData empty.
            if (raw.rfind("data:", 0) == 0) {
                const auto comma = raw.find(',');
                if (comma != std::string::npos &&
                    raw.substr(0, comma).find(";base64") != std::string::npos) {
                    card->imageData =
                        foundation::Base64::decodeMIME(std::string_view(raw).substr(comma + 1));
                }
            } else if (property->has("ENCODING", "B") || property->has("ENCODING", "BASE64")) {
                card->imageData = foundation::Base64::decodeMIME(raw);
            }
        }
    }
    return out;
}

std::vector<Contact> AddressBook::allPeople(foundation::Error* error) {
    if (authorizationStatus() != AddressBookAuthorizationStatus::Authorized) {
        if (error) {
            *error = foundation::Error(
                kAddressBookErrorDomain, kAddressBookAccessDenied,
                {{foundation::kLocalizedDescriptionKey, "access to contacts is not allowed"}});
        }
        return {};
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception, and the result is then an empty list with error untouched.
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".vcf" && entry.is_regular_file(ec)) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting gives the same sequence of contacts on
    // each call.
    std::sort(files.begin(), files.end());
    std::vector<Contact> people;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be opened is treated like one without cards.
        auto cards = in ? parseVCards(text.str()) : std::vector<Contact>{};
        if (cards.empty()) {
            // Each skipped file overwrites the error, so it names the last one. The contacts of
            // the other files are still returned, so a filled error does not mean an empty list.
            if (error) {
                *error =
                    foundation::Error(kAddressBookErrorDomain, kAddressBookUnreadable,
                                      {{foundation::kLocalizedDescriptionKey,
                                        file.filename().string() + " holds no readable contact"}});
            }
            continue;
        }
        std::move(cards.begin(), cards.end(), std::back_inserter(people));
    }
    return people;
}

}  // namespace media
