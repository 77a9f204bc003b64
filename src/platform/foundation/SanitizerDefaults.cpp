// The AddressSanitizer settings every program of the sanitizer build starts with; ASAN_OPTIONS
// adds to them and wins where both name a setting.
#if defined(__SANITIZE_ADDRESS__)
// Undefined behaviour stops the program with an illegal instruction in that build (see the top
// CMakeLists.txt): reported, the trap shows where it happened, with the stack that led there.
// The runtime of GCC 12 and 13 takes the thread-local block of a library opened at run time
// (libcurl's dependencies), which glibc gets from malloc, for one with an old glibc header
// whenever it starts 16 bytes into a page, and records the allocator's chunk header before it
// as its bounds; the leak check's tracer then dies scanning that range ("Tracer caught signal
// 11"), by chance and more often the more threads use the library. Without the interception
// such blocks are found by the heap scan like any other.
extern "C" const char* __asan_default_options() {
    return "handle_sigill=1:intercept_tls_get_addr=0";
}
#endif
