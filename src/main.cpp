// lirvane: the program. Sets up the sandbox, the configuration and the application
// object, launches the application's delegate with its main storyboard, and shows its
// window on the desktop (or runs without one, or writes one screenshot of it). One
// program runs per sandbox: a later start hands its URL to the running one.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/MainAppDelegate.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/kits/DesktopHandoff.h"
#include "platform/ui/Application.h"
#include "platform/ui/InstanceChannel.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void requestStop(int) {
    gStopRequested = 1;
}

void usage() {
    std::puts(
        "usage: lirvane [--home DIR] [--headless] [--screenshot FILE] [URL]\n"
        "  --home DIR         use DIR as the device's sandbox (default $LIRVANE_HOME or\n"
        "                     ~/.local/share/lirvane)\n"
        "  --headless         run without a window, until interrupted (SIGINT or SIGTERM)\n"
        "  --screenshot FILE  write the window as a PNG file after start-up, then exit\n"
        "  --exit-screenshot FILE  write the window as a PNG file when the program ends\n"
        "  URL                a lirvane: address to open (handed to the program already\n"
        "                     running on the same sandbox, if there is one)");
}

// --exit-screenshot: where to write the window when the program ends.
std::optional<std::string> gExitScreenshot;

// The moment the program started, for the start-up figure it reports.
const std::chrono::steady_clock::time_point gStarted = std::chrono::steady_clock::now();

double millisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStarted)
        .count();
}

}  // namespace

int run(bool headless, const std::optional<std::string>& screenshot,
        const std::optional<std::string>& openURL);

int main(int argc, char** argv) {
    bool headless = false;
    std::optional<std::string> screenshot;
    std::optional<std::string> openURL;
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
        } else if (!openURL && !arg.empty() && arg[0] != '-' &&
                   arg.find(':') != std::string::npos) {
            openURL = arg;
        } else {
            std::fprintf(stderr, "lirvane: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    int code = run(headless, screenshot, openURL);
    // The windows go before the statics that list them.
    ui::Application::sharedApplication().setDelegate(nullptr);
    return code;
}

int run(bool headless, const std::optional<std::string>& screenshot,
        const std::optional<std::string>& openURL) {
    // One program per sandbox: a URL goes to the one running already.
    const std::string instanceKey = std::filesystem::absolute(foundation::Sandbox::home()).string();
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    auto& application = ui::Application::sharedApplication();
    auto channel = ui::InstanceChannel::listen(instanceKey, [&application](const std::string& url) {
        application.openURLFromOutside(url, std::nullopt);
    });
    if (!channel) {
        if (openURL && ui::InstanceChannel::send(instanceKey, *openURL)) {
            std::printf("lirvane: %s handed to the program running on %s\n", openURL->c_str(),
                        foundation::Sandbox::home().c_str());
            return 0;
        }
        std::fprintf(stderr, "lirvane: the application already runs on %s\n",
                     foundation::Sandbox::home().c_str());
        return 1;
    }

    foundation::Config::shared().reload();
    std::printf("lirvane: sandbox %s%s\n", foundation::Sandbox::home().c_str(),
                headless ? " (headless)" : "");
    std::fflush(stdout);

    // Pages and other applications' addresses open on the desktop.
    application.setOpenURLHandler(
        [](const std::string& url) { return kits::DesktopHandoff::shared().openURL(url); });
    application.setCanOpenURLHandler(
        [](const std::string& url) { return kits::DesktopHandoff::shared().canOpenURL(url); });
    application.setMainStoryboardName(
        foundation::Bundle::main().infoString("UIMainStoryboardFile"));
    auto delegate = std::make_shared<MainAppDelegate>();
    application.setDelegate(delegate);
    application.launch();
    if (openURL)
        application.openURLFromOutside(*openURL, std::nullopt);
    // The first frame comes first: what the launch started (requests, the filter chain)
    // runs once it is drawn.
    ui::View::layoutPendingViews();

    std::shared_ptr<ui::Window> window = delegate->window();
    if (!window)
        window = application.keyWindow();
    if (!window) {
        std::fprintf(stderr, "lirvane: the application made no window\n");
        return 1;
    }
    auto reportFirstFrame = [] {
        std::printf("lirvane: first frame after %.1f ms\n", millisecondsSinceStart());
        std::fflush(stdout);
    };

    if (screenshot) {
        graphics::Image image = display::Screenshot::capture(*window);
        reportFirstFrame();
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
        reportFirstFrame();
        std::printf("lirvane: window shown\n");
        std::fflush(stdout);
    } else {
        // Without a window the frame is drawn off screen, as the window would show it.
        display::Screenshot::capture(*window);
        reportFirstFrame();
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
