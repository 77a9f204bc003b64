#pragma once

#include <mutex>
#include <string>

namespace foundation {

// A shared library opened when it is first needed rather than linked: the program's start
// neither maps nor relocates it, and a missing one fails only what uses it.
class RuntimeLibrary {
  public:
    // Opens `path` (a run-time name or a file), binding every function now and keeping its
    // symbols to itself; false with "<what> cannot be loaded: <reason>" in `error`.
    bool open(const char* path, const char* what, std::string* error);

    // Sets `out` to the address of `name`; false with "<path> has no <name>" in `error`, and the
    // library closed: nothing of one that lacks a part is used. The library stays open otherwise,
    // to the end of the process.
    template <typename T>
    bool resolve(T& out, const char* name, std::string* error) {
        out = reinterpret_cast<T>(address(name, error));
        return out != nullptr;
    }

  private:
    void* address(const char* name, std::string* error);

    void* handle_ = nullptr;
    std::string path_;
};

// The `Library` that `load(Library*, std::string* error)` fills, loaded on the first call from
// any thread (later calls only read); nullptr when it failed, with the reason in `error`. One per
// call site: each passes a lambda of its own.
template <typename Library, typename Load>
const Library* loadOnce(Load load, std::string* error) {
    static std::once_flag once;
    static Library library;
    static bool complete = false;
    static std::string failure;
    std::call_once(once, [&load] { complete = load(&library, &failure); });
    if (!complete && error)
        *error = failure;
    return complete ? &library : nullptr;
}

}  // namespace foundation
