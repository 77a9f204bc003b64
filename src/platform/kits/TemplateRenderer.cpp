/*
 * Renders mustache templates against a JSON context through the kainjow library. Two guards look
 * at the inputs first: one scans the text for section tags, the other descends the JSON, and a
 * depth above kMaxNesting ends the call with an error. Inputs that pass are parsed, the JSON is
 * turned into the library's own data tree, and the two are combined into the output text. No state
 * outlives a call, and a failure at each stage takes the same form: nullopt, plus an error if the
 * caller gave a place for one.
 */
#include "platform/kits/TemplateRenderer.h"

#include <algorithm>

#include <kainjow/mustache.hpp>

#include "platform/foundation/Json.h"

namespace kits {
namespace {

using Data = kainjow::mustache::data;

// Parsing and rendering recurse once per nested section and per nested value, so both are
// bounded well inside the stack; no template or context of this program comes near.
constexpr int kMaxNesting = 64;

// The deepest nesting of sections in `text`, following set-delimiter tags; kMaxNesting + 1 as
// soon as that is passed.
int sectionNesting(const std::string& text) {
    // These hold the delimiters in force at the scan position; a set-delimiter tag replaces both
    // for the rest of the text.
    std::string open = "{{", close = "}}";
    int depth = 0, deepest = 0;
    std::size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        const std::size_t start = at + open.size();
        const std::size_t end = text.find(close, start);
        if (end == std::string::npos)
            break;  // the parser reports the unclosed tag
        const std::string tag = text.substr(start, end - start);
        at = end + close.size();
        if (tag.empty())
            continue;
        if (tag[0] == '#' || tag[0] == '^') {
            // For "{{#a}}{{#b}}{{/b}}{{/a}}" depth runs 1, 2, 1, 0 while deepest stays at 2.
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxNesting)
                return deepest;
        } else if (tag[0] == '/') {
            // Clamping at zero keeps a stray closing tag from hiding a later opening one:
            // "{{/x}}{{#a}}" counts as 1, not 0.
            depth = std::max(0, depth - 1);
        } else if (tag[0] == '=' && tag.size() > 2 && tag.back() == '=') {
            // With the tag "=<% %>=" inner is "<% %>", first is 0, space is 2 and second is 3, so
            // open becomes "<%" and close "%>". A tag lacking either half leaves the delimiters as
            // they were.
            const std::string inner = tag.substr(1, tag.size() - 2);
            const std::size_t first = inner.find_first_not_of(' ');
            const std::size_t space = inner.find(' ', first);
            const std::size_t second = inner.find_first_not_of(' ', space);
            if (first != std::string::npos && space != std::string::npos &&
                second != std::string::npos) {
                open = inner.substr(first, space - first);
                close = inner.substr(second, inner.find_last_not_of(' ') + 1 - second);
            }
        }
    }
    return deepest;
}

// `levels` is how many containers may still be entered; scalars need none. With 1 level [1] passes
// and [[1]] fails, because the inner array meets 0. The descent stops at the limit, so this
// recursion is itself bounded.
bool isNestedWithin(const Json& value, int levels) {
    if (!value.is_structured())
        return true;
    if (levels == 0)
        return false;
    for (const auto& member : value) {
        if (!isNestedWithin(member, levels - 1))
            return false;
    }
    return true;
}

// Recurses once per nested value, so it must run only after isNestedWithin has accepted the
// context.
Data toData(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            Data object{Data::type::object};
            for (const auto& [key, member] : value.items()) {
                object.set(key, toData(member));
            }
            return object;
        }
        case Json::value_t::array: {
            Data list{Data::type::list};
            for (const auto& element : value) {
                list.push_back(toData(element));
            }
            return list;
        }
        case Json::value_t::string:
            return Data(value.get<std::string>());
        case Json::value_t::boolean:
            return Data(value.get<bool>() ? Data::type::bool_true : Data::type::bool_false);
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            // Numbers are handed over as text; one that yields no string becomes empty text.
            return Data(foundation::json::stringFromValue(value).value_or(""));
        default:
            // null is falsy in sections and renders as nothing.
            return Data(Data::type::bool_false);
    }
}

}  // namespace

std::optional<std::string> TemplateRenderer::render(const std::string& templateText,
                                                    const Json& context, foundation::Error* error) {
    const char* refusal = nullptr;
    if (sectionNesting(templateText) > kMaxNesting)
        refusal = "sections nested too deeply";
    else if (!isNestedWithin(context, kMaxNesting))
        refusal = "values nested too deeply";
    if (refusal) {
        // Callers may leave `error` out, so nullopt alone has to signal the failure.
        if (error) {
            *error = foundation::Error(kTemplateErrorDomain, kTemplateParseError,
                                       {{foundation::kLocalizedDescriptionKey, refusal}});
        }
        return std::nullopt;
    }
    kainjow::mustache::mustache tmpl{templateText};
    // The constructor records a syntax error in the object, which has to be checked before
    // rendering.
    if (!tmpl.is_valid()) {
        if (error) {
            *error =
                foundation::Error(kTemplateErrorDomain, kTemplateParseError,
                                  {{foundation::kLocalizedDescriptionKey, tmpl.error_message()}});
        }
        return std::nullopt;
    }
    // A context that is an array or a scalar has no names to look up, so an empty object takes its
    // place.
    std::string out = tmpl.render(toData(context.is_object() ? context : Json::object()));
    // Rendering can record an error as well, so validity is asked a second time before the text is
    // handed out.
    if (!tmpl.is_valid()) {
        if (error) {
            *error =
                foundation::Error(kTemplateErrorDomain, kTemplateParseError,
                                  {{foundation::kLocalizedDescriptionKey, tmpl.error_message()}});
        }
        return std::nullopt;
    }
    return out;
}

}  // namespace kits
