/*
 * Renders Mustache-style templates against JSON contexts and checks the text or the refusal. A
 * table covers escaping, missing values, sections and malformed tags; further tests cover the
 * nesting limits and a context that is no object. render() answers with an optional: a failure
 * gives no text and sets an error in the template domain.
 */
#include <gtest/gtest.h>

#include "platform/kits/TemplateRenderer.h"

#include "platform/foundation/Json.h"

using kits::TemplateRenderer;

namespace {

// One row of the table; an expected value of nullopt means that rendering must fail with an error.
struct Case {
    const char* name;
    const char* text;
    Json context;
    std::optional<std::string> expected;
};

TEST(TemplateRendererTest, RendersTable) {
    const Case cases[] = {
        {"escaped", "Hi {{name}}", {{"name", "<b>&"}}, "Hi &lt;b&gt;&amp;"},
        {"triple braces unescaped", "Hi {{{name}}}", {{"name", "<b>&\"'"}}, "Hi <b>&\"'"},
        {"missing key is empty", "[{{{id123}}}]", Json::object(), "[]"},
        {"null is empty", "[{{{a}}}]", {{"a", nullptr}}, "[]"},
        {"non-ASCII",
         "{{{id1}}} と {{{id2}}}",
         {{"id1", "山田"}, {"id2", "Ärger"}},
         "山田 と Ärger"},
        {"numbers as text", "{{n}}/{{f}}", {{"n", 42}, {"f", 1.5}}, "42/1.5"},
        {"section", "{{#on}}yes{{/on}}{{^on}}no{{/on}}", {{"on", false}}, "no"},
        {"list", "{{#xs}}{{.}},{{/xs}}", {{"xs", {"a", "b"}}}, "a,b,"},
        {"unclosed tag", "Hi {{name", Json::object(), std::nullopt},
        {"unclosed section", "{{#a}}x", Json::object(), std::nullopt},
        {"mismatched section", "{{#a}}x{{/b}}", Json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        foundation::Error error;
        const auto rendered = TemplateRenderer::render(c.text, c.context, &error);
        EXPECT_EQ(rendered, c.expected) << c.name;
        if (!c.expected) {
            EXPECT_EQ(error.domain, kits::kTemplateErrorDomain) << c.name;
            EXPECT_FALSE(error.localizedDescription().empty()) << c.name;
        }
    }
}

// Sections and values nest only so deep: deeper ones are refused before any recursion.
TEST(TemplateRendererTest, DeepNestingIsRefused) {
    // Builds nested sections around one x: depth 2 gives {{#a}}{{#a}}x{{/a}}{{/a}}. The delimiters
    // can be swapped.
    auto sections = [](int depth, const std::string& open = "{{", const std::string& close = "}}") {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open + "#a" + close;
        text += "x";
        for (int i = 0; i < depth; ++i)
            text += open + "/a" + close;
        return text;
    };
    // Wraps true in objects under "a": depth 2 gives {"a":{"a":true}}. Moving the value at each
    // step avoids copying the whole tree built so far.
    auto values = [](int depth) {
        Json value = true;
        for (int i = 0; i < depth; ++i) {
            Json outer = Json::object();
            outer["a"] = std::move(value);
            value = std::move(outer);
        }
        return value;
    };
    // 64 sections are the deepest allowed; 65 are refused below.
    EXPECT_EQ(TemplateRenderer::render(sections(64), {{"a", true}}), "x");
    EXPECT_TRUE(TemplateRenderer::render("{{#a}}{{b}}{{/a}}", values(63)));
    // Besides one level too many and a depth that could exhaust the stack, the last text switches
    // delimiters first, so the depth check must follow <% %> as well as {{ }}.
    for (const std::string& text :
         {sections(65), sections(200000), "{{=<% %>=}}" + sections(100, "<%", "%>")}) {
        foundation::Error error;
        EXPECT_FALSE(TemplateRenderer::render(text, {{"a", true}}, &error)) << text.size();
        EXPECT_EQ(error.domain, kits::kTemplateErrorDomain);
    }
    foundation::Error error;
    // The template never reaches into the nested value, yet the context is refused for its depth
    // alone.
    EXPECT_FALSE(TemplateRenderer::render("{{x}}", values(200000), &error));
    EXPECT_EQ(error.domain, kits::kTemplateErrorDomain);
}

TEST(TemplateRendererTest, ContextThatIsNotAnObjectRendersBlanks) {
    EXPECT_EQ(TemplateRenderer::render("a{{x}}b", Json::array()), "ab");
}

}  // namespace
