// lirvane: the program. Sets up the sandbox, the configuration and the application
// object, launches the application delegate, and shows its window on the desktop (or
// runs without one, or writes one screenshot of it).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/DisplayWindow.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void requestStop(int) {
    gStopRequested = 1;
}

void usage() {
    std::puts(
        "usage: lirvane [--home DIR] [--headless] [--screenshot FILE]\n"
        "  --home DIR         use DIR as the device's sandbox (default $LIRVANE_HOME or\n"
        "                     ~/.local/share/lirvane)\n"
        "  --headless         run without a window, until interrupted (SIGINT or SIGTERM)\n"
        "  --screenshot FILE  write the window as a PNG file after start-up, then exit\n"
        "  --exit-screenshot FILE  write the window as a PNG file when the program ends");
}

// The first screen until the application's own shell takes over: the name, centred.
class StartScreenController : public ui::ViewController {
  public:
    void viewDidLoad() override {
        ui::ViewController::viewDidLoad();
        auto root = view();
        root->setBackgroundColor(graphics::Color::white());
        auto label = std::make_shared<ui::Label>(root->bounds());
        label->setText(std::string("Lirvane"));
        label->setFont(graphics::Font::boldSystemFont(28));
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                   ui::ViewAutoresizingFlexibleHeight);
        root->addSubview(label);
        // Something to touch until the application's own screens are here.
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({{110, 330}, {100, 40}});
        button->setBackgroundColor(graphics::Color(0.2, 0.4, 0.9));
        button->setTitle(std::string("Touch"), ui::ControlStateNormal);
        button->addEventHandler(
            [](ui::Control& sender) {
                auto& touched = static_cast<ui::Button&>(sender);
                touched.setTitle(std::string("Touched"), ui::ControlStateNormal);
                touched.setBackgroundColor(graphics::Color(0.9, 0.3, 0.5));
            },
            ui::ControlEventTouchUpInside);
        root->addSubview(button);
    }
};

// --exit-screenshot: where to write the window when the program ends.
std::optional<std::string> gExitScreenshot;

class StartDelegate : public ui::ApplicationDelegate {
  public:
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const Json&) override {
        auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setBackgroundColor(graphics::Color::white());
        window->setRootViewController(std::make_shared<StartScreenController>());
        setWindow(window);
        window->makeKeyAndVisible();
        return true;
    }
};

}  // namespace

int run(bool headless, const std::optional<std::string>& screenshot);

int main(int argc, char** argv) {
    bool headless = false;
    std::optional<std::string> screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            foundation::Sandbox::setHome(argv[++i]);
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (arg == "--exit-screenshot" && i + 1 < argc) {
            gExitScreenshot = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "lirvane: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    int code = run(headless, screenshot);
    // The windows go before the statics that list them.
    ui::Application::sharedApplication().setDelegate(nullptr);
    return code;
}

int run(bool headless, const std::optional<std::string>& screenshot) {
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    foundation::Config::shared().reload();
    std::printf("lirvane: sandbox %s%s\n", foundation::Sandbox::home().c_str(),
                headless ? " (headless)" : "");
    std::fflush(stdout);

    auto& application = ui::Application::sharedApplication();
    auto delegate = std::make_shared<StartDelegate>();
    application.setDelegate(delegate);
    application.launch();
    loop.runPending();
    ui::View::layoutPendingViews();

    std::shared_ptr<ui::Window> window = delegate->window();
    if (!window)
        window = application.keyWindow();
    if (!window) {
        std::fprintf(stderr, "lirvane: the application made no window\n");
        return 1;
    }

    if (screenshot) {
        graphics::Image image = display::Screenshot::capture(*window);
        if (!display::Screenshot::writePNG(image, *screenshot)) {
            std::fprintf(stderr, "lirvane: cannot write %s\n", screenshot->c_str());
            return 1;
        }
        std::printf("lirvane: screenshot %s\n", screenshot->c_str());
        application.terminate();
        return 0;
    }

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Signals only set a flag; the loop looks at it a few times a second.
    auto watcher = foundation::Timer::scheduledTimer(0.1, true, [&loop](foundation::Timer&) {
        if (gStopRequested)
            loop.stop();
    });

    std::unique_ptr<display::DisplayWindow> display;
    if (!headless) {
        display = std::make_unique<display::DisplayWindow>(window);
        if (!display->open()) {
            std::fprintf(stderr,
                         "lirvane: no display (%s); use --headless to run without a window\n",
                         display->lastError().c_str());
            return 1;
        }
        display->pump();
        std::printf("lirvane: window shown\n");
        std::fflush(stdout);
    }
    loop.run();
    watcher->invalidate();
    if (display) {
        // Input that reached the window before the stop still counts.
        display->pump();
        display->close();
    }
    if (gExitScreenshot &&
        !display::Screenshot::writePNG(display::Screenshot::capture(*window), *gExitScreenshot)) {
        std::fprintf(stderr, "lirvane: cannot write %s\n", gExitScreenshot->c_str());
        return 1;
    }
    application.terminate();
    return 0;
}
