/*
 * Builds request bodies by hand and checks how RequestBody splits them into ordered fields and
 * files, and which ones it refuses. Multipart bodies are joined from part() and closing(), which
 * share one boundary, and go through decode with a content type or straight to decodeMultipart.
 * Forms and JSON inside fields have their own entry points, which are called directly as well. A
 * refusal is an empty result, and decode also puts the reason into the error string it is given.
 * The tests share no state and need no running service.
 */
#include <gtest/gtest.h>

#include "RequestBody.h"
#include "platform/foundation/CompilerWarnings.h"

namespace {

using localservice::BodyLimits;
using localservice::RequestBody;

// A plus sign is allowed in a boundary without quotes, so the same value serves the quoted and the
// unquoted header.
const char* kBoundary = "Boundary+0123456789abcdef";

// Parts can be joined directly: each begins with its own delimiter line. The line break after the
// content belongs to the next delimiter and is not part of the value, so a content of "x" must
// decode to exactly "x".
std::string part(const std::string& disposition, const std::string& content,
                 const std::string& type = "") {
    std::string text =
        std::string("--") + kBoundary + "\r\nContent-Disposition: " + disposition + "\r\n";
    if (!type.empty())
        text += "Content-Type: " + type + "\r\n";
    // The first line break makes the blank line that ends the headers. It is needed even when the
    // content is empty.
    return text + "\r\n" + content + "\r\n";
}

// The two hyphens after the boundary mark the end of the whole body, so this goes last, after the
// final part.
std::string closing() {
    LIRVANE_GCC12_STRING_BOUNDS_BEGIN
    return std::string("--") + kBoundary + "--\r\n";
    LIRVANE_GCC12_STRING_BOUNDS_END
}

TEST(RequestBodyTest, MultipartFieldsAndFilesInOrder) {
    // The contents try to mislead the splitter: a line break inside a field, and file bytes that
    // begin like a delimiter but have a NUL where the boundary has its plus sign. The length 17 is
    // given because the literal would otherwise stop at that NUL; it counts the sixteen bytes
    // written and the literal's own terminator.
    std::string body = part("form-data; name=\"token\"", "abc") +
                       part("form-data; name=\"text\"", "line one\r\nline two") +
                       part("form-data; name=\"photo\"; filename=\"sorvenka.jpg\"",
                            std::string("\xff\xd8\r\n--Boundary\0x", 17), "image/jpeg") +
                       closing();
    auto decoded =
        RequestBody::decode(std::string("multipart/form-data; boundary=") + kBoundary, body);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->fields.size(), 2u);
    EXPECT_EQ(decoded->fields[0], (std::pair<std::string, std::string>{"token", "abc"}));
    EXPECT_EQ(decoded->fields[1].second, "line one\r\nline two");
    ASSERT_EQ(decoded->files.size(), 1u);
    EXPECT_EQ(decoded->files[0].name, "photo");
    EXPECT_EQ(decoded->files[0].fileName, "sorvenka.jpg");
    EXPECT_EQ(decoded->files[0].contentType, "image/jpeg");
    EXPECT_EQ(decoded->files[0].content, std::string("\xff\xd8\r\n--Boundary\0x", 17));
}

TEST(RequestBodyTest, QuotedBoundaryAndEmptyParts) {
    // An empty value must still give a field, not vanish. The content type here also has capitals
    // and a quoted boundary, which must be read like the plain form.
    std::string body = part("form-data; name=\"empty\"", "") + closing();
    auto decoded = RequestBody::decode(
        std::string("Multipart/Form-Data; boundary=\"") + kBoundary + "\"", body);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->fields.size(), 1u);
    EXPECT_EQ(decoded->fields[0].second, "");
}

TEST(RequestBodyTest, MalformedMultipartBodiesAreRefused) {
    const std::string type = std::string("multipart/form-data; boundary=") + kBoundary;
    // In the second case the first 60 characters end just after "form-data;", so the body breaks
    // off inside the header line, before any name or content.
    const std::pair<const char*, std::string> cases[] = {
        {"no opening boundary", "hello"},
        {"part never closed", part("form-data; name=\"a\"", "x").substr(0, 60)},
        {"no name", part("form-data", "x") + closing()},
        {"not form data", part("attachment; name=\"a\"", "x") + closing()},
        {"header without colon",
         std::string("--") + kBoundary + "\r\nbroken\r\n\r\nx\r\n" + closing()},
        {"garbage after boundary", std::string("--") + kBoundary + "xx" + closing()},
    };
    for (const auto& [name, body] : cases) {
        // Fresh for each case, so a message left by an earlier case cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(RequestBody::decode(type, body, {}, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    // With no boundary parameter there is nothing to split the body by, so the type alone leads to
    // refusal.
    EXPECT_FALSE(RequestBody::decode("multipart/form-data", "", {}, &error));
}

TEST(RequestBodyTest, LimitsRefuseOversizedForms) {
    BodyLimits limits;
    limits.maximumBodyBytes = 100;
    limits.maximumFields = 3;
    limits.maximumFieldBytes = 10;
    limits.maximumFiles = 1;
    EXPECT_FALSE(RequestBody::decodeForm(std::string(101, 'a'), limits));
    // Only 15 bytes long, but four fields against a limit of three.
    EXPECT_FALSE(RequestBody::decodeForm("a=1&b=2&c=3&d=4", limits));
    // The value has 11 characters, one more than the limit of 10.
    EXPECT_FALSE(RequestBody::decodeForm("a=12345678901", limits));
    // Shows that these tight limits still let a small form through.
    EXPECT_TRUE(RequestBody::decodeForm("a=1&b=2", limits));
    std::string twoFiles = part("form-data; name=\"a\"; filename=\"a\"", "1") +
                           part("form-data; name=\"b\"; filename=\"b\"", "2") + closing();
    EXPECT_FALSE(RequestBody::decodeMultipart(kBoundary, twoFiles, limits));
}

// Each kind of body is taken at exactly the size limit and refused one byte past it, and only
// for its size: a file part has no limit of its own, a field is well under its own.
TEST(RequestBodyTest, EveryKindOfBodyIsRefusedOneBytePastTheSizeLimit) {
    const std::string multipartType = std::string("multipart/form-data; boundary=") + kBoundary;
    struct Case {
        const char* kind;
        std::string contentType;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        std::string (*body)(std::size_t padding);
    };
    const Case cases[] = {
        {"form", "application/x-www-form-urlencoded",
         [](std::size_t padding) { return "a=" + std::string(padding, 'x'); }},
        {"multipart", multipartType,
         [](std::size_t padding) {
             return part("form-data; name=\"token\"", "abc") +
                    part("form-data; name=\"photo\"; filename=\"p.jpg\"", std::string(padding, 'x'),
                         "image/jpeg") +
                    closing();
         }},
        {"other", "application/octet-stream",
         [](std::size_t padding) { return std::string(padding, 'x'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        BodyLimits limits;
        limits.maximumFieldBytes = 1024;
        // The limit is measured from the body itself, so the multipart wrapping need not be
        // counted by hand. For the form it is 602: "a=" and 600 characters. A padding of 601 then
        // goes exactly one byte over.
        limits.maximumBodyBytes = c.body(600).size();
        std::string error;
        EXPECT_TRUE(RequestBody::decode(c.contentType, c.body(600), limits, &error)) << error;
        EXPECT_FALSE(RequestBody::decode(c.contentType, c.body(601), limits, &error));
        // A refusal for another reason would also be empty, so the message has to name the size.
        EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
}

TEST(RequestBodyTest, FormsDecodeAsTheClientEncodes) {
    // A plus sign must become a space before the percent codes are decoded; the other way round,
    // "1%2B1" would end as "1 1". The three codes of c form one UTF-8 character, and d, without an
    // equals sign, is a field with an empty value.
    auto fields = RequestBody::decodeForm("a=x%20y&b=1%2B1&c=%E7%8C%AB&d&e=a+b");
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 5u);
    EXPECT_EQ((*fields)[0].second, "x y");
    EXPECT_EQ((*fields)[1].second, "1+1");
    EXPECT_EQ((*fields)[2].second, "猫");
    EXPECT_EQ((*fields)[3], (std::pair<std::string, std::string>{"d", ""}));
    EXPECT_EQ((*fields)[4].second, "a b");
}

TEST(RequestBodyTest, JSONInsideFieldsIsBoundedInDepthAndSize) {
    EXPECT_TRUE(RequestBody::parseJSON(R"({"mentionUsers":[{"identifier":2}]})"));
    // The brackets are balanced, so this is valid JSON and only its depth of 40 can be the reason
    // to refuse it.
    EXPECT_FALSE(RequestBody::parseJSON(std::string(40, '[') + std::string(40, ']')));
    // Brackets inside strings do not count.
    EXPECT_TRUE(RequestBody::parseJSON("\"" + std::string(100, '[') + "\""));
    // Well within the 100 bytes allowed, but the object is never closed.
    EXPECT_FALSE(RequestBody::parseJSON("{\"a\":1", 100));
    // Valid and only one level deep, but seven bytes against a limit of three.
    EXPECT_FALSE(RequestBody::parseJSON("[1,2,3]", 3));
}

}  // namespace
