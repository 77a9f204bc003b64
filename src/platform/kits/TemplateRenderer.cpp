#include "platform/kits/TemplateRenderer.h"

#include <kainjow/mustache.hpp>

namespace kits {
namespace {

using Data = kainjow::mustache::data;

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
            return Data(foundation::json::stringFromValue(value).value_or(""));
        default:
            // null is falsy in sections and renders as nothing.
            return Data(Data::type::bool_false);
    }
}

}  // namespace

std::optional<std::string> TemplateRenderer::render(const std::string& templateText,
                                                    const Json& context, foundation::Error* error) {
    kainjow::mustache::mustache tmpl{templateText};
    if (!tmpl.is_valid()) {
        if (error) {
            *error =
                foundation::Error(kTemplateErrorDomain, kTemplateParseError,
                                  {{foundation::kLocalizedDescriptionKey, tmpl.error_message()}});
        }
        return std::nullopt;
    }
    std::string out = tmpl.render(toData(context.is_object() ? context : Json::object()));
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
