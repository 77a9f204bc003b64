#pragma once

#include <string>

namespace foundation {
struct Error;
}

// The progress overlay over the whole window: it outlasts the screen that showed it, so a flow
// may dismiss it or show the outcome after its screen has gone. Main thread only.
class WindowOverlay {
  public:
    // What covers the window behind the spinner.
    enum class Mask { None, Clear, Black, Gradient };

    virtual ~WindowOverlay() = default;
    virtual void showProgress(Mask mask) = 0;
    virtual void dismiss() = 0;
    virtual void showError(const std::string& message) = 0;
    // The message the application has for the error's code.
    virtual void showError(const foundation::Error& error) = 0;
    virtual void showSuccess(const std::string& message) = 0;
};
