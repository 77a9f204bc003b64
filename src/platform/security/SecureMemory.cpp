/*
 * Erases secrets with explicit_bzero and compares them with nettle's nettle_memeql_sec, whose
 * running time does not depend on the contents.
 */
#include "platform/security/SecureMemory.h"

#include <string.h>

#include <nettle/memops.h>

namespace security {

void SecureMemory::wipe(void* data, std::size_t size) {
    if (size > 0)
        ::explicit_bzero(data, size);
}

bool SecureMemory::equal(const void* a, const void* b, std::size_t size) {
    return ::nettle_memeql_sec(a, b, size) != 0;
}

}  // namespace security
