#pragma once

// GCC 12 at -O2, where it inlines std::string's operator+ with a literal or a temporary on one
// side (an insert at the front, or an append to a moved string), reports impossible bounds for
// the copy inside: 2^63 bytes and more, as -Wstringop-overflow, -Wstringop-overread, -Wrestrict
// or -Warray-bounds on correct code (its bugs 105329 and 105651, mended in GCC 13). Only the
// optimised build sees them, and the release build turns warnings into errors. Bracket a line it
// flags with these, and nothing more, so that the warnings keep guarding the rest.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define LIRVANE_GCC12_STRING_BOUNDS_BEGIN                                                    \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wstringop-overflow\"") \
        _Pragma("GCC diagnostic ignored \"-Wstringop-overread\"")                            \
            _Pragma("GCC diagnostic ignored \"-Wrestrict\"")                                 \
                _Pragma("GCC diagnostic ignored \"-Warray-bounds\"")
#define LIRVANE_GCC12_STRING_BOUNDS_END _Pragma("GCC diagnostic pop")
#else
#define LIRVANE_GCC12_STRING_BOUNDS_BEGIN
#define LIRVANE_GCC12_STRING_BOUNDS_END
#endif
