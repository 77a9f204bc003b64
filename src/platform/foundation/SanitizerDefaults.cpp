// The AddressSanitizer settings every program of the sanitizer build starts with; ASAN_OPTIONS
// adds to them and wins where both name a setting.
#if defined(__SANITIZE_ADDRESS__)
// Undefined behaviour stops the program with an illegal instruction in that build (see the top
// CMakeLists.txt): reported, the trap shows where it happened, with the stack that led there.
extern "C" const char* __asan_default_options() {
    return "handle_sigill=1";
}
#endif
