#pragma once

#include <string>

#include <SDL.h>

// In SDL_syswm.h, which brings the window systems' headers and macros.
struct SDL_SysWMinfo;

namespace display {

// SDL2, opened when the first desktop window opens rather than linked: a start without a
// window (headless, a screenshot) then never loads it, nor the thirty-odd libraries of
// sound, input and window systems that it brings, and never relocates them.
//
// The members are SDL's functions by their names without the "SDL_" prefix, with SDL's own
// types (SdlLibrary::get()->CreateWindow(...)).
#define LIRVANE_SDL_FUNCTIONS(X)      \
    X(CreateRGBSurfaceWithFormatFrom) \
    X(CreateWindow)                   \
    X(DestroyWindow)                  \
    X(EventState)                     \
    X(FillRect)                       \
    X(free)                           \
    X(FreeSurface)                    \
    X(GetClipboardText)               \
    X(GetCurrentVideoDriver)          \
    X(GetDisplayBounds)               \
    X(GetDisplayUsableBounds)         \
    X(GetError)                       \
    X(GetWindowDisplayIndex)          \
    X(GetWindowFlags)                 \
    X(GetWindowSize)                  \
    X(GetWindowSurface)               \
    X(HasClipboardText)               \
    X(InitSubSystem)                  \
    X(MapRGB)                         \
    X(PollEvent)                      \
    X(PushEvent)                      \
    X(QuitSubSystem)                  \
    X(RaiseWindow)                    \
    X(SetHint)                        \
    X(SetClipboardText)               \
    X(SetHintWithPriority)            \
    X(SetWindowIcon)                  \
    X(SetWindowInputFocus)            \
    X(SetWindowMinimumSize)           \
    X(SetWindowSize)                  \
    X(SetWindowTitle)                 \
    X(ShowSimpleMessageBox)           \
    X(ShowWindow)                     \
    X(StartTextInput)                 \
    X(StopTextInput)                  \
    X(UpdateWindowSurface)            \
    X(UpdateWindowSurfaceRects)       \
    X(UpperBlit)

struct SdlLibrary {
#define LIRVANE_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    LIRVANE_SDL_FUNCTIONS(LIRVANE_SDL_MEMBER)
#undef LIRVANE_SDL_MEMBER
    SDL_bool(SDLCALL* GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;

    // The library, opened on the first call (from any thread; later calls only read);
    // nullptr when it cannot be opened or lacks a function, with the reason in `error`.
    // It stays open to the end of the process.
    static const SdlLibrary* get(std::string* error = nullptr);
};

}  // namespace display
