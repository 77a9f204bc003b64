// The one explicit instantiation of the JSON value type, its writer and its constant iterator
// (declared extern in Json.h). A file of its own rather than part of a batch: it is the largest
// unit of the library, and compiles beside the others.
#include "platform/foundation/Json.h"

template class nlohmann::basic_json<>;
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::iter_impl<const nlohmann::json>;
