#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/URL.h"

using namespace foundation;
using Strings = std::vector<std::string>;

TEST(URLTest, SchemeActionParts) {
    auto url = URL::parse("lirvane://x/user/12");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "lirvane");
    EXPECT_EQ(url->host(), "x");
    EXPECT_EQ(url->pathComponents(), (Strings{"/", "user", "12"}));
    EXPECT_EQ(url->lastPathComponent(), "12");
    EXPECT_EQ(url->path(), "/user/12");
    EXPECT_EQ(url->query(), std::nullopt);
    EXPECT_EQ(url->absoluteString(), "lirvane://x/user/12");
}

TEST(URLTest, PathComponentsTable) {
    struct Case {
        const char* text;
        Strings components;
        std::string last;
    } cases[] = {
        {"lirvane://donwloadtracking", {}, ""},
        {"lirvane://donwloadtracking/", {"/"}, "/"},
        {"lirvane://donwloadtracking/123?src=abc", {"/", "123"}, "123"},
        {"http://h/a//b/", {"/", "a", "b"}, "b"},
        {"http://h/%E6%97%A5%20x", {"/", "日 x"}, "日 x"},
        {"mailto:someone@example.com", {"someone@example.com"}, "someone@example.com"},
    };
    for (const auto& c : cases) {
        auto url = URL::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->pathComponents(), c.components) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
    }
}

TEST(URLTest, AuthorityQueryAndFragment) {
    auto url = URL::parse("https://me:p%40ss@api.example.com:8443/v1/items?a=1&b=%E6%97%A5#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->user(), "me");
    EXPECT_EQ(url->password(), "p@ss");
    EXPECT_EQ(url->host(), "api.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->query(), "a=1&b=%E6%97%A5");  // raw, still encoded
    EXPECT_EQ(url->fragment(), "frag");
    auto items = url->queryItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].name, "b");
    EXPECT_EQ(items[1].value, "日");

    auto v6 = URL::parse("http://[::1]:80/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 80);
}

TEST(URLTest, RebuildingKeepsPartsAsGiven) {
    auto url = URL::parse("https://u:pw@example.com:8080/a/b?x=%20y&z#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->withRawPath("/c").absoluteString(),
              "https://u:pw@example.com:8080/c?x=%20y&z#f");
    EXPECT_EQ(url->withQuery(std::nullopt).absoluteString(), "https://u:pw@example.com:8080/a/b#f");
    EXPECT_EQ(url->appendingPathComponent("d e").absoluteString(),
              "https://u:pw@example.com:8080/a/b/d%20e?x=%20y&z#f");
    auto base = URL::parse("http://api.example.com/");
    EXPECT_EQ(base->appendingPathComponent("/v1").absoluteString(), "http://api.example.com/v1");
}

TEST(URLTest, RejectedTexts) {
    for (const char* text :
         {"", "http://exa mple.com", "http://example.com/日本", "http://h/%zz", "http://h/%4",
          "1http://h", "http://h:port/", "http://h/#a#b", "http://[::1/", "http://h/a[b]"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
}

TEST(URLTest, FileAndDataURLs) {
    URL file = URL::fileURL("/tmp/my photo.jpg");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/my%20photo.jpg");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/my photo.jpg");
    EXPECT_EQ(file.lastPathComponent(), "my photo.jpg");
    auto parsed = URL::parse(file.absoluteString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->path(), "/tmp/my photo.jpg");

    auto data = URL::parse("data:image/png;base64,iVBORw0KGgo=");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->scheme(), "data");
    EXPECT_FALSE(data->isFileURL());
    EXPECT_EQ(data->dataContent(), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(URL::parse("data:,a%20b")->dataContent(), "a b");
    EXPECT_EQ(URL::parse("data:text/plain;base64,aGk")->dataContent(), "hi");
    EXPECT_EQ(URL::parse("data:text/plain;base64,a")->dataContent(), std::nullopt);
    EXPECT_EQ(URL::parse("data:text/plain;base64,a$b=")->dataContent(), std::nullopt);
    EXPECT_EQ(URL::parse("data:no-comma")->dataContent(), std::nullopt);
    EXPECT_EQ(file.dataContent(), std::nullopt);
    auto assets = URL::parse("assets-library://asset/asset.JPG?id=1&ext=JPG");
    ASSERT_TRUE(assets);
    EXPECT_EQ(assets->scheme(), "assets-library");
}
