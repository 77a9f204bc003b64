#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/JsonFwd.h"

namespace kits {

inline constexpr const char* kTemplateErrorDomain = "LRVTemplateErrorDomain";
inline constexpr long kTemplateParseError = 1;

// Logic-less templates: {{name}} inserts HTML-escaped text, {{{name}}} inserts text as it
// is, sections and inverted sections follow the context's values. A name missing from
// the context renders as nothing.
class TemplateRenderer {
  public:
    // The rendered text, or nullopt (and `error`) when the template does not parse.
    static std::optional<std::string> render(const std::string& templateText, const Json& context,
                                             foundation::Error* error = nullptr);
};

}  // namespace kits
