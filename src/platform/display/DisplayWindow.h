#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace foundation {
class Timer;
}
namespace graphics {
class Context;
}
namespace ui {
class Window;
}

namespace display {

class Renderer;

// A desktop window (SDL2) showing a UI window at the screen's size in points, its
// pixels at the screen's scale. It polls its events from a repeating timer on the main
// run loop: the mouse becomes one finger (Window::touch), the wheel a short drag of a
// second finger on the view under the pointer (which scroll views take as a pan), and
// the keys type through the software keyboard (ui::Keyboard) into the first responder. The tree is
// rendered every tick and shown when its pixels changed. Closing the window stops the
// main run loop.
class DisplayWindow {
  public:
    explicit DisplayWindow(std::shared_ptr<ui::Window> window, std::string title = "Lirvane");
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Opens the desktop window and starts the timer; false (with lastError()) when no
    // video device can be opened.
    bool open();
    void close();
    bool isOpen() const { return sdlWindow_ != nullptr; }
    const std::string& lastError() const { return error_; }

    // One turn: handles pending events, renders, shows when changed. Called by the
    // timer; public for a caller driving its own loop.
    void pump();
    // Frames shown so far (only those whose pixels changed).
    long presentedFrames() const { return presented_; }

  private:
    void handleEvents();
    void present();
    void scroll(ui::Point at, double dx, double dy);

    std::shared_ptr<ui::Window> window_;
    std::string title_;
    std::string error_;
    void* sdlWindow_ = nullptr;    // SDL_Window*
    void* sdlRenderer_ = nullptr;  // SDL_Renderer*
    void* texture_ = nullptr;      // SDL_Texture*
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<graphics::Context> context_;
    std::vector<unsigned char> lastFrame_;
    std::shared_ptr<foundation::Timer> timer_;
    bool mouseDown_ = false;
    ui::Point pointer_;
    long presented_ = 0;
};

}  // namespace display
