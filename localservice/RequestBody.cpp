/*
 * Turns the body of a request into fields and files, under limits the caller sets. decode chooses
 * by content type: URL-encoded text goes to decodeForm, multipart data to boundaryOf and then
 * decodeMultipart, and other types give an empty result once their size is checked. parseJSON
 * stands apart and is called with the text itself. No state is kept between calls; a refused body
 * gives nullopt, and the form decoders also leave a message for a caller that passed an error
 * string.
 */
#include "RequestBody.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Text.h"
#include "platform/net/FormURLEncoding.h"

namespace localservice {
namespace {

// Accepts a null error, so callers that don't want the message need no check of their own.
bool fail(std::string* error, const char* message) {
    if (error)
        *error = message;
    return false;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The headers of one part: "Name: value" lines separated by CRLF.
bool partHeaders(std::string_view block, std::string& disposition, std::string& type) {
    std::size_t start = 0;
    while (start < block.size()) {
        // The caller cuts the block off before the blank line, so the last header has no CRLF; it
        // then runs to the end of the block, and the step of two past it ends the loop.
        auto end = block.find("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        auto line = block.substr(start, end - start);
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return false;
        auto name = lower(trim(line.substr(0, colon)));
        auto value = trim(line.substr(colon + 1));
        // Other headers are skipped, and of a repeated one the last value stays.
        if (name == "content-disposition")
            disposition = std::string(value);
        else if (name == "content-type")
            type = std::string(value);
        start = end + 2;
    }
    return true;
}

}  // namespace

// Whatever stands before the first semicolon is passed over, so in form-data; name="a" the search
// begins at name and gives a. Only the header's key is lowered before the comparison, so name must
// be given in lower case. A parameter present but empty, as in name="", gives an empty string;
// nullopt is for one not found.
std::optional<std::string> RequestBody::headerParameter(std::string_view header,
                                                        std::string_view name) {
    std::size_t position = 0;
    while (position < header.size()) {
        auto semicolon = header.find(';', position);
        if (semicolon == std::string_view::npos)
            return std::nullopt;
        position = semicolon + 1;
        auto rest = header.substr(position);
        auto trimmed = rest.find_first_not_of(" \t");
        if (trimmed == std::string_view::npos)
            return std::nullopt;
        rest = rest.substr(trimmed);
        auto equals = rest.find('=');
        if (equals == std::string_view::npos)
            continue;
        auto key = lower(trim(rest.substr(0, equals)));
        auto value = rest.substr(equals + 1);
        std::string result;
        if (!value.empty() && value.front() == '"') {
            auto close = value.find('"', 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            result = std::string(value.substr(1, close - 1));
        } else {
            // Without a further semicolon end is npos, and substr then takes the rest of the
            // header.
            auto end = value.find(';');
            result = std::string(trim(value.substr(0, end)));
        }
        if (key == name)
            return result;
    }
    return std::nullopt;
}

std::optional<Json> RequestBody::parseJSON(std::string_view text, std::size_t maximumBytes,
                                           int maximumDepth) {
    if (text.size() > maximumBytes)
        return std::nullopt;
    // The nesting is measured before the parser sees the text, so that no input can
    // drive the parser's recursion deep.
    int depth = 0;
    // Brackets inside a string are text and must not count: {"a":"[["} reaches depth 1, not 3.
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth)
                return std::nullopt;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return foundation::json::parse(text);
}

// The type is compared in lower case, but the boundary is read from the header as it came: its
// case matters when it is matched against the body.
std::optional<std::string> RequestBody::boundaryOf(std::string_view contentType) {
    if (!foundation::text::hasPrefix(lower(contentType), "multipart/form-data"))
        return std::nullopt;
    auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200)
        return std::nullopt;
    return boundary;
}

std::optional<RequestBody::Fields> RequestBody::decodeForm(std::string_view text,
                                                           const BodyLimits& limits,
                                                           std::string* error) {
    if (text.size() > limits.maximumBodyBytes) {
        fail(error, "the form is too large");
        return std::nullopt;
    }
    // One field more than there are ampersands: with a limit of 3, a=1&b=2&c=3 has two and passes,
    // and a fourth field is refused. Counting first keeps an oversized form from being parsed at
    // all.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '&')) >=
        limits.maximumFields) {
        fail(error, "the form has too many fields");
        return std::nullopt;
    }
    Fields fields = net::FormURLEncoding::parseQueryString(text);
    for (const auto& [name, value] : fields) {
        if (name.size() + value.size() > limits.maximumFieldBytes) {
            fail(error, "a form field is too large");
            return std::nullopt;
        }
    }
    return fields;
}

// At the top of each round position stands just past a boundary. With boundary X, a first part
// whose only header is 40 bytes long has position 3, then 5 after the CRLF; headerEnd is 45 and
// contentStart 49. One byte of content puts contentEnd at 50 and position at 55, where -- ends the
// form.
std::optional<RequestBody::Decoded> RequestBody::decodeMultipart(std::string_view boundary,
                                                                 std::string_view body,
                                                                 const BodyLimits& limits,
                                                                 std::string* error) {
    if (body.size() > limits.maximumBodyBytes) {
        fail(error, "the form is too large");
        return std::nullopt;
    }
    if (boundary.empty()) {
        fail(error, "the form has no boundary");
        return std::nullopt;
    }
    // The first boundary opens the body with no CRLF before it; later ones are sought with it.
    // That CRLF belongs to the delimiter, so the content does not gain two bytes.
    const std::string opening = "--" + std::string(boundary);
    const std::string delimiter = "\r\n" + opening;
    if (body.substr(0, opening.size()) != opening) {
        fail(error, "the form does not start with its boundary");
        return std::nullopt;
    }
    Decoded decoded;
    std::size_t position = opening.size();
    for (;;) {
        auto after = body.substr(position);
        if (after.substr(0, 2) == "--")
            return decoded;  // the closing boundary; what follows is epilogue
        // Also refuses a line that merely begins with the boundary, such as --Xy when the boundary
        // is X.
        if (after.substr(0, 2) != "\r\n") {
            fail(error, "a boundary line is malformed");
            return std::nullopt;
        }
        position += 2;
        std::string disposition;
        std::string type;
        std::size_t contentStart = position + 2;
        // A CRLF right here means a part without headers. Its disposition stays empty, so the
        // form-data check below refuses it.
        if (body.substr(position, 2) != "\r\n") {
            auto headerEnd = body.find("\r\n\r\n", position);
            if (headerEnd == std::string_view::npos ||
                headerEnd - position > limits.maximumPartHeaderBytes) {
                fail(error, "a part's headers are malformed");
                return std::nullopt;
            }
            if (!partHeaders(body.substr(position, headerEnd - position), disposition, type)) {
                fail(error, "a part's header line is malformed");
                return std::nullopt;
            }
            contentStart = headerEnd + 4;
        }
        auto contentEnd = body.find(delimiter, contentStart);
        if (contentEnd == std::string_view::npos) {
            fail(error, "a part does not end with the boundary");
            return std::nullopt;
        }
        auto content = body.substr(contentStart, contentEnd - contentStart);
        // The delimiter was found whole, so position is at most body.size() and the substr at the
        // top of the loop cannot throw.
        position = contentEnd + delimiter.size();

        if (!foundation::text::hasPrefix(lower(disposition), "form-data")) {
            fail(error, "a part is not form data");
            return std::nullopt;
        }
        auto name = headerParameter(disposition, "name");
        if (!name) {
            fail(error, "a part has no name");
            return std::nullopt;
        }
        // The parameter's presence decides, not its value: filename="" still makes the part a
        // file. Files have their own count, and their size is bounded only by the limit on the
        // whole body.
        if (auto fileName = headerParameter(disposition, "filename")) {
            if (decoded.files.size() >= limits.maximumFiles) {
                fail(error, "the form has too many files");
                return std::nullopt;
            }
            decoded.files.push_back(
                {std::move(*name), std::move(*fileName), std::move(type), content});
        } else {
            if (decoded.fields.size() >= limits.maximumFields ||
                content.size() + name->size() > limits.maximumFieldBytes) {
                fail(error, "the form has too many or too large fields");
                return std::nullopt;
            }
            // A field's own content type is dropped here; only files carry theirs on.
            decoded.fields.emplace_back(std::move(*name), std::string(content));
        }
    }
}

std::optional<RequestBody::Decoded> RequestBody::decode(std::string_view contentType,
                                                        std::string_view body,
                                                        const BodyLimits& limits,
                                                        std::string* error) {
    auto type = lower(contentType);
    if (foundation::text::hasPrefix(type, "application/x-www-form-urlencoded")) {
        auto fields = decodeForm(body, limits, error);
        if (!fields)
            return std::nullopt;
        return Decoded{std::move(*fields), {}};
    }
    if (foundation::text::hasPrefix(type, "multipart/form-data")) {
        auto boundary = boundaryOf(contentType);
        if (!boundary) {
            fail(error, "the form has no boundary");
            return std::nullopt;
        }
        return decodeMultipart(*boundary, body, limits, error);
    }
    // Another content type is no failure: the result is empty and error is left untouched unless
    // the body is too large.
    if (body.size() > limits.maximumBodyBytes) {
        fail(error, "the body is too large");
        return std::nullopt;
    }
    return Decoded{};
}

}  // namespace localservice
