// The one explicit instantiation of the JSON value type, its writer, its constant iterator and its
// reader from a string or a stream (declared extern in Json.h). A file of its own rather than
// part of a batch: it is the largest unit of the library, and compiles beside the others.
#include "platform/foundation/Json.h"

LIRVANE_JSON_INSTANCES()
