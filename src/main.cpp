// lirvane: the program. Sets up the sandbox, the configuration and the application
// object, launches the application delegate, and shows its window on the desktop (or
// runs without one, or writes one screenshot of it).
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/service/LRVAccountManager.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/security/Keychain.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

void usage() {
    std::puts(
        "usage: lirvane [--home DIR] [--headless] [--screenshot FILE]\n"
        "  --home DIR         use DIR as the device's sandbox (default $LIRVANE_HOME or\n"
        "                     ~/.local/share/lirvane); account secrets are kept in\n"
        "                     $LIRVANE_KEYCHAIN_DIR (default ~/.config/lirvane-keychain)\n"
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
        // The device's account comes first: every part of the application reads it.
        LRVAccountManager::sharedInstance();
        auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setBackgroundColor(graphics::Color::white());
        window->setRootViewController(std::make_shared<StartScreenController>());
        setWindow(window);
        window->makeKeyAndVisible();
        return true;
    }
};

// Why the keychain cannot keep the account, in words for the user; empty when no reason is
// found.
std::string keychainTrouble() {
    auto& keychain = security::Keychain::shared();
    std::filesystem::path folder = keychain.directory();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return "its folder " + folder.string() + " cannot be made: " + ec.message();
    if (::access(folder.c_str(), W_OK) != 0)
        return "its folder " + folder.string() + " cannot be written: " + std::strerror(errno);
    foundation::Error error;
    keychain.search({}, &error);
    if (error.code != 0 && error.code != security::errSecItemNotFound)
        return "it cannot be read (" + error.description() + ")";
    return {};
}

}  // namespace

int run(bool headless, const std::optional<std::string>& screenshot);

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are read from a descriptor the run loop watches: blocked here,
    // before any thread starts, so that every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    bool headless = false;
    bool homeGiven = false;
    std::optional<std::string> screenshot;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            foundation::Sandbox::setHome(argv[++i]);
            homeGiven = true;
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
    // The sandbox and the keychain belong to the user: without a home of the user's own
    // there is nowhere private to keep them.
    if ((!homeGiven && foundation::Sandbox::defaultHome().empty()) ||
        security::Keychain::defaultDirectory().empty()) {
        std::fprintf(stderr,
                     "lirvane: HOME is not set, so there is no folder of the user's own for the "
                     "device's files and the keychain; set HOME (or both --home DIR and "
                     "LIRVANE_KEYCHAIN_DIR)\n");
        return 2;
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
    std::printf("lirvane: keychain %s, its key protected by %s\n",
                security::Keychain::shared().directory().c_str(),
                security::Keychain::shared().keyProtection().c_str());
    std::fflush(stdout);

    auto& application = ui::Application::sharedApplication();
    application.connectToDesktop();
    auto delegate = std::make_shared<StartDelegate>();
    application.setDelegate(delegate);
    try {
        application.launch();
    } catch (const std::exception& failure) {
        std::string trouble = keychainTrouble();
        std::string message =
            std::string("Lirvane cannot start: ") + failure.what() + "\n\n" +
            (trouble.empty() ? "The account is kept in the keychain at " +
                                   security::Keychain::shared().directory().string()
                             : "The keychain that keeps the account cannot be used: " + trouble) +
            ".";
        if (headless) {
            std::fprintf(stderr, "lirvane: %s\n", message.c_str());
        } else {
            display::DisplayWindow::showError("Lirvane", message);
        }
        return 1;
    }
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

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals >= 0) {
        loop.watch(signals, [&loop, signals] {
            signalfd_siginfo info;
            while (::read(signals, &info, sizeof info) == sizeof info) {
            }
            loop.stop();
        });
    }

    std::unique_ptr<display::DisplayWindow> display;
    if (!headless) {
        display = std::make_unique<display::DisplayWindow>(window);
        if (!display->open()) {
            std::fprintf(stderr,
                         "lirvane: cannot show the window: %s; use --headless to run without "
                         "one\n",
                         display->lastError().c_str());
            return 1;
        }
        display->pump();
        std::printf("lirvane: window shown\n");
        std::fflush(stdout);
    }
    loop.run();
    if (display) {
        // Input that reached the window before the stop still counts.
        display->pump();
        display->close();
    }
    if (signals >= 0)
        ::close(signals);
    if (gExitScreenshot &&
        !display::Screenshot::writePNG(display::Screenshot::capture(*window), *gExitScreenshot)) {
        std::fprintf(stderr, "lirvane: cannot write %s\n", gExitScreenshot->c_str());
        return 1;
    }
    application.terminate();
    return 0;
}
