// The one explicit instantiation of the JSON value type, its writer, its constant iterator and its
// reader from a string or a stream (declared extern in Json.h). A file of its own rather than
// part of a batch: it is the largest unit of the library, and compiles beside the others.
#include "platform/foundation/Json.h"

template class nlohmann::basic_json<>;
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::iter_impl<const nlohmann::json>;
template class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
template class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;
#define LIRVANE_JSON_READER(Input)                                                     \
    template class nlohmann::detail::lexer<nlohmann::json, Input>;                     \
    template class nlohmann::detail::parser<nlohmann::json, Input>;                    \
    template bool nlohmann::detail::parser<nlohmann::json, Input>::sax_parse_internal( \
        foundation::json::instances::Builder*);                                        \
    template bool nlohmann::detail::parser<nlohmann::json, Input>::sax_parse_internal( \
        foundation::json::instances::FilteringBuilder*);
LIRVANE_JSON_READER(foundation::json::instances::StringInput)
LIRVANE_JSON_READER(foundation::json::instances::StreamInput)
