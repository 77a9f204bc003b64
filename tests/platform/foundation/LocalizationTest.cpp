/*
 * Checks how a key becomes localized text: which language table is tried first, where missing keys
 * fall back to, and how formats and plural forms are chosen. The fixture writes small JSON tables
 * to a temporary folder and points the main bundle at it; a test then sets the preferred languages
 * and looks keys up. The bundle is shared by the whole process, so its path is put back after each
 * test. One case reads the shipped tables and uses no fixture.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Localization.h"
#include "support/TestFixture.h"

using namespace foundation;

class LocalizationTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Has to be read before setResourcePath replaces it, since TearDown restores this value.
        original_ = Bundle::main().resourcePath();
        resources_ = testsupport::makeTemporaryFolder("lirvane-strings");
        write("strings/en.json", R"({"HELLO": "Hello", "ONLY_EN": "English only",
                                     "COUNT": "%@ has %ld posts", "BAD": 5})");
        write("strings/ja.json", R"({"HELLO": "こんにちは", "COUNT": "%1$@の投稿は%2$ld件"})");
        write("strings/en-GB.json", R"({"HELLO": "Hello there"})");
        write("strings/RovinelLocalizable/en.json", R"({"ROVINEL_NEW_TITLE": "New!"})");
        Bundle::main().setResourcePath(resources_);
    }
    void TearDown() override {
        // The path goes back before the folder is deleted, so the bundle does not point at a
        // folder that is gone.
        Bundle::main().setResourcePath(original_);
        std::filesystem::remove_all(resources_);
        Fixture::TearDown();
    }
    void write(const std::string& relative, const std::string& text) {
        auto path = resources_ / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(path) << text;
    }
    static void prefer(const char* languages) { Config::shared().set("languages", languages); }

    std::filesystem::path original_;
    std::filesystem::path resources_;
};

TEST_F(LocalizationTest, MissingKeyReturnsTheKey) {
    prefer("en");
    EXPECT_EQ(localizedString("NO_SUCH_KEY", "a comment"), "NO_SUCH_KEY");
    EXPECT_EQ(localizedString("BAD"), "BAD");  // not text
    // Here the second argument is the text for a missing key, while the comment passed to the free
    // function above is not returned.
    EXPECT_EQ(Localization::shared().localizedString("NO_SUCH_KEY", "fallback"), "fallback");
}

TEST_F(LocalizationTest, LanguageFromTheFirstPreferredEntry) {
    // Only the first entry chooses: "fr,ja" gives English although a Japanese table exists. A
    // region without its own table falls back to its language, as ja-JP does to ja.
    struct Case {
        const char* languages;
        const char* hello;
    } cases[] = {
        {"ja", "こんにちは"},     {"ja-JP", "こんにちは"}, {"ja-JP,en", "こんにちは"},
        {"en-GB", "Hello there"}, {"en-US", "Hello"},      {"fr,ja", "Hello"},
        {"zh-Hant-TW", "Hello"},
    };
    for (const auto& c : cases) {
        prefer(c.languages);
        EXPECT_EQ(localizedString("HELLO"), c.hello) << c.languages;
    }
}

TEST_F(LocalizationTest, KeysMissingInALanguageComeFromTheDevelopmentLanguage) {
    prefer("ja-JP");
    EXPECT_EQ(localizedString("ONLY_EN"), "English only");
    EXPECT_EQ(Localization::shared().languageChain(),
              (std::vector<std::string>{"ja-JP", "ja", "en"}));
}

TEST_F(LocalizationTest, NamedTableFallsBackToTheMainTable) {
    prefer("ja");
    EXPECT_EQ(localizedStringFromTable("ROVINEL_NEW_TITLE", "RovinelLocalizable"), "New!");
    // The named table lacks this key, so the main table answers in the current language.
    EXPECT_EQ(localizedStringFromTable("HELLO", "RovinelLocalizable"), "こんにちは");
    EXPECT_EQ(localizedStringFromTable("NOPE", "RovinelLocalizable"), "NOPE");
    EXPECT_EQ(localizedStringFromTable("HELLO", "../strings"), "こんにちは");  // never a path
}

TEST_F(LocalizationTest, LocalizedFormats) {
    prefer("en");
    EXPECT_EQ(localizedFormat("COUNT", "Aki", 3L), "Aki has 3 posts");
    prefer("ja");
    EXPECT_EQ(localizedFormat("COUNT", "Aki", 3L), "Akiの投稿は3件");
    std::optional<std::string> none;
    // An empty optional prints as (null) instead of failing.
    EXPECT_EQ(localizedFormat("COUNT", none, 0), "(null)の投稿は0件");
}

TEST(LocalizationResourcesTest, ShippedTablesAreObjectsOfText) {
    for (const char* language : {"en", "ja"}) {
        auto path = foundation::Bundle::main().resourcePath() / "strings" /
                    (std::string(language) + ".json");
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        // The last argument turns exceptions off. Malformed text gives a discarded value, which is
        // not an object, so the next check fails and names the path.
        Json table = Json::parse(in, nullptr, false);
        ASSERT_TRUE(table.is_object()) << path;
        for (const auto& [key, value] : table.items())
            EXPECT_TRUE(value.is_string()) << key;
    }
}

TEST_F(LocalizationTest, CountsChooseThePluralFormOfTheTablesLanguage) {
    // Replaces the tables from SetUp before this test's first lookup.
    write("strings/en.json",
          R"({"LIKES": "%@ likes", "LIKES#one": "%@ like", "VIEWS": "%@ views"})");
    write("strings/ja.json", R"({"LIKES": "いいね%@件", "LIKES#one": "never chosen"})");
    // The "#one" text is taken for a count of 1 in English, not for 21, and a key without it uses
    // its plain text. Japanese has no singular, so its "#one" entry is ignored. French has no
    // table here, so both the text and the plural rule come from English. The %@ stays unfilled in
    // the result.
    struct Case {
        const char* languages;
        const char* key;
        long long count;
        const char* text;
    } cases[] = {
        {"en", "LIKES", 1, "%@ like"},  {"en", "LIKES", 0, "%@ likes"},
        {"en", "LIKES", 2, "%@ likes"}, {"en", "LIKES", 21, "%@ likes"},
        {"en", "VIEWS", 1, "%@ views"}, {"ja", "LIKES", 1, "いいね%@件"},
        {"fr", "LIKES", 1, "%@ like"},  {"en", "NO_SUCH_KEY", 1, "NO_SUCH_KEY"},
    };
    for (const auto& c : cases) {
        prefer(c.languages);
        EXPECT_EQ(localizedStringForCount(c.key, c.count), c.text)
            << c.languages << " " << c.key << " " << c.count;
    }
}
