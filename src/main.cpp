// lirvane: the program. Sets up the sandbox, the configuration and the application
// object, launches the application's delegate with its main storyboard, and shows its
// window on the desktop (or runs without one, or writes one screenshot of it). One
// program runs per sandbox: a later start hands its URL to the running one.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/MainAppDelegate.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Screenshot.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Memory.h"
#include "platform/foundation/PrintableAddress.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextEngine.h"
#include "platform/kits/DesktopEntry.h"
#include "platform/kits/HandedAddress.h"
#include "platform/kits/InstanceChannel.h"
#include "platform/kits/LaunchPage.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/net/NetworkEngine.h"
#include "platform/security/Keychain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

void usage() {
    std::puts(
        "usage: lirvane [--home DIR] [--headless] [--screenshot FILE] [URL]\n"
        "  --home DIR         use DIR as the device's sandbox (default $LIRVANE_HOME or\n"
        "                     ~/.local/share/lirvane); account secrets are kept apart for\n"
        "                     each sandbox under ~/.config/lirvane-keychain (or in\n"
        "                     $LIRVANE_KEYCHAIN_DIR when set)\n"
        "  --headless         run without a window, until interrupted (SIGINT or SIGTERM)\n"
        "  --screenshot FILE  write the window as a PNG file after start-up, then exit\n"
        "  --exit-screenshot FILE  write the window as a PNG file when the program ends\n"
        "  --install-desktop-entry  write the desktop entry that makes this program, on this\n"
        "                     sandbox, the desktop's handler of lirvane: addresses, then exit\n"
        "  URL                a lirvane: address to open (handed to the program already\n"
        "                     running on the same sandbox, if there is one)");
}

// The heap the start fills before its first frame, with room to spare (about 3.3 MB are used).
constexpr std::size_t kStartHeapBytes = 12 * 1024 * 1024;
// Of which on huge pages: the one the start fills whole. A second one it would only begin to
// fill would be resident whole.
constexpr std::size_t kStartHugePagedBytes = 2 * 1024 * 1024;

// --exit-screenshot: where to write the window when the program ends.
std::optional<std::string> gExitScreenshot;

// The moment the program started, for the start-up figure it reports.
const std::chrono::steady_clock::time_point gStarted = std::chrono::steady_clock::now();

double millisecondsSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - gStarted)
        .count();
}

// Why the keychain cannot keep the account, in words for the user; empty when no reason is
// found.
std::string keychainTrouble() {
    auto& keychain = security::Keychain::shared();
    std::filesystem::path folder = keychain.directory();
    // Made as the keychain makes it, so that no folder on the way is left open under a wide
    // umask; what stops it is found by trying again.
    foundation::FileManager::createPrivateFolders(folder);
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

// Lets the work that other threads still do for the application end before the process
// does: the exit destroys static objects, and a worker still running then could use one that
// is gone. The main loop keeps answering meanwhile (a worker may wait on it). Bounded: work
// that does not end in a few seconds is left behind.
void windDown() {
    using steady = std::chrono::steady_clock;
    auto& loop = foundation::RunLoop::main();
    const auto deadline = steady::now() + std::chrono::seconds(3);
    int quietPasses = 0;
    while (quietPasses < 2 && steady::now() < deadline) {
        const bool ran = loop.runPending();
        if (!foundation::dispatch::isGlobalIdle() || foundation::SerialQueue::busyTaskCount() > 0) {
            quietPasses = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        quietPasses = ran ? 0 : quietPasses + 1;
    }
}

}  // namespace

int run(bool headless, const std::optional<std::string>& screenshot,
        const std::optional<std::string>& openURL);

int main(int argc, char** argv) {
    foundation::tuneAllocator();
    // What the start allocates, on a few huge pages rather than a thousand small ones.
    foundation::reserveStartHeap(kStartHeapBytes, kStartHugePagedBytes);
    // SIGINT and SIGTERM are read from a descriptor the run loop watches: blocked here,
    // before any thread starts, so that every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    bool headless = false;
    bool homeGiven = false;
    std::filesystem::path givenHome;
    bool installDesktopEntry = false;
    std::optional<std::string> screenshot;
    std::optional<std::string> openURL;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            givenHome = argv[++i];
            homeGiven = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (arg == "--exit-screenshot" && i + 1 < argc) {
            gExitScreenshot = argv[++i];
        } else if (arg == "--install-desktop-entry") {
            installDesktopEntry = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (!openURL && !arg.empty() && arg[0] != '-' &&
                   arg.find(':') != std::string::npos) {
            openURL = arg;
        } else {
            // An address among them may be a sign-in's answer: its values are never printed.
            std::fprintf(stderr, "lirvane: unknown option %s\n",
                         foundation::printableAddress(arg).c_str());
            usage();
            return 2;
        }
    }
    // The sandbox and the keychain belong to the user: without a home of the user's own
    // there is nowhere private to keep them.
    const char* kNoHome =
        "lirvane: HOME is not set, so there is no folder of the user's own for the device's "
        "files and the keychain; set HOME (or both --home DIR and LIRVANE_KEYCHAIN_DIR)\n";
    const auto home = homeGiven ? givenHome : foundation::Sandbox::defaultHome();
    if (home.empty()) {
        std::fputs(kNoHome, stderr);
        return 2;
    }
    // Another user's sandbox is neither used nor touched: nothing is made in it, nothing is
    // handed to whatever runs there. Looked at before anything names the sandbox (the
    // keychain's place is made from it).
    if (foundation::Sandbox::belongsToAnotherUser(home)) {
        std::fprintf(stderr,
                     "lirvane: the sandbox %s belongs to another user; nothing was started or "
                     "written\n",
                     home.c_str());
        return 1;
    }
    if (homeGiven)
        foundation::Sandbox::setHome(givenHome);
    if (security::Keychain::defaultDirectory().empty()) {
        std::fputs(kNoHome, stderr);
        return 2;
    }
    if (installDesktopEntry) {
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        std::string error;
        foundation::Config::shared().reload();
        const auto written = kits::DesktopEntry::install(
            ec ? std::filesystem::absolute(argv[0]) : program, foundation::Sandbox::home(),
            kits::DesktopEntry::applicationsFolder(), true, &error,
            kits::DesktopEntry::handledSchemes());
        if (written.empty()) {
            std::fprintf(stderr, "lirvane: no desktop entry: %s\n", error.c_str());
            return 1;
        }
        std::printf("lirvane: desktop entry %s opens lirvane: addresses on %s\n", written.c_str(),
                    foundation::Sandbox::home().c_str());
        return 0;
    }
    int code = run(headless, screenshot, openURL);
    // The sign-ins this program waited on are nobody's now.
    kits::PendingSignIns::shared().setOwnKey(std::nullopt);
    // The windows go before the statics that list them, and what their screens set going on
    // other threads ends before the statics go.
    ui::Application::sharedApplication().setDelegate(nullptr);
    windDown();
    // Then every shared instance goes, and the screens some hold with it, while the program is
    // whole: torn down at exit, a screen held by an instance made before the services its
    // views call would reach them after the exit released them.
    foundation::releaseSharedInstances();
    return code;
}

int run(bool headless, const std::optional<std::string>& screenshot,
        const std::optional<std::string>& openURL) {
    // One program per sandbox: a URL goes to the one running already.
    const std::string instanceKey = std::filesystem::absolute(foundation::Sandbox::home()).string();
    auto& loop = foundation::RunLoop::main();
    loop.bindToCurrentThread();
    auto& application = ui::Application::sharedApplication();
    // The launch the desktop made of this start, if it says: a program this one hands its
    // address to comes forward under it.
    const std::optional<std::string> startupID =
        openURL ? kits::HandedAddress::takeStartupID() : std::nullopt;
    foundation::Config::shared().reload();
    // The world's key scripts/run hands over goes no further than this process: not to the
    // desktop's helpers and the browser it starts. Taken here, with the launch's id, while this
    // thread is the only one: setenv may move the list a getenv on another thread walks (the
    // fonts' library reads its settings there).
    foundation::Config::shared().takeFromEnvironment("standIn.ownerKey");
    // A browser's answer to a sign-in goes to the program that started the sign-in, whichever
    // sandbox the desktop started this one on (its entry names one sandbox only).
    if (openURL) {
        if (const auto owner =
                kits::InstanceChannel::handToSignInOwner(*openURL, instanceKey, startupID)) {
            std::printf("lirvane: %s handed to the program that started its sign-in, on %s\n",
                        foundation::printableAddress(*openURL).c_str(), owner->c_str());
            return 0;
        }
    }
    // The window, once it is shown: an address handed over brings it forward, as a phone brings
    // forward the application it opens an address with.
    display::DisplayWindow* shownWindow = nullptr;
    auto channel = kits::InstanceChannel::listen(
        instanceKey, [&application, &shownWindow, instanceKey](const std::string& message) {
            const auto handed = kits::HandedAddress::fromMessage(message);
            if (kits::InstanceChannel::handToSignInOwner(handed.url, instanceKey, handed.startupID))
                return;
            if (shownWindow)
                shownWindow->comeForward(handed.startupID);
            application.openURLFromOutside(handed.url, std::nullopt);
        });
    if (!channel) {
        using Delivery = kits::InstanceChannel::Delivery;
        // A socket that another user holds is reported, never obeyed nor handed anything.
        const Delivery delivery =
            openURL ? kits::InstanceChannel::deliver(
                          instanceKey, kits::HandedAddress{*openURL, startupID}.message())
                    : kits::InstanceChannel::deliver(instanceKey, std::nullopt);
        if (delivery == Delivery::ForeignListener) {
            std::fprintf(stderr,
                         "lirvane: the hand-off socket %s is held by another user; nothing was "
                         "handed over and the program does not start\n",
                         kits::InstanceChannel::socketPath(instanceKey).c_str());
            return 1;
        }
        if (openURL && delivery == Delivery::Delivered) {
            std::printf("lirvane: %s handed to the program running on %s\n",
                        foundation::printableAddress(*openURL).c_str(),
                        foundation::Sandbox::home().c_str());
            return 0;
        }
        std::fprintf(stderr, "lirvane: the application already runs on %s\n",
                     foundation::Sandbox::home().c_str());
        return 1;
    }

    // The other programs of this user find this one by the sign-ins it waits on.
    kits::PendingSignIns::shared().setOwnKey(instanceKey);

    // The fonts and the texts load on other cores while the configuration, the keychain and the
    // screens do.
    graphics::TextEngine::prepareInBackground();
    foundation::Localization::prepareInBackground();
    // And the first frame's memory: the window's at the screen's scale, or the one drawn off
    // screen.
    const ui::Screen& screen = ui::Screen::mainScreen();
    graphics::Context::prepareInBackground({screen.bounds().width(), screen.bounds().height()},
                                           true, screen.scale());
    std::printf("lirvane: sandbox %s%s\n", foundation::Sandbox::home().c_str(),
                headless ? " (headless)" : "");
    std::printf("lirvane: keychain %s, its key protected by %s\n",
                security::Keychain::shared().directory().c_str(),
                security::Keychain::shared().keyProtection().c_str());
    std::fflush(stdout);

    // Pages and other applications' addresses open on the desktop.
    application.connectToDesktop();
    application.setMainStoryboardName(
        foundation::Bundle::main().infoString("UIMainStoryboardFile"));
    auto delegate = std::make_shared<MainAppDelegate>();
    application.setDelegate(delegate);
    // The requests the launch makes are sent once the first frame is drawn: libcurl is not
    // even loaded before.
    net::NetworkEngine::holdUntilReleased();
    // So is the work that nothing in the first frame shows.
    foundation::FirstFrame::holdUntilDrawn();
    // The browser read long ago what the user's programs that ended left for it.
    foundation::FirstFrame::afterDrawn(kits::LaunchPage::removeOld);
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
        // What is resident once the frame is drawn, before the work held for it starts.
        const double ms = millisecondsSinceStart();
        const double residentMb = double(foundation::residentBytes()) / (1024.0 * 1024.0);
        std::printf("lirvane: first frame after %.1f ms, %.1f MB resident\n", ms, residentMb);
        std::fflush(stdout);
        // Before anything else the loop runs, so that no input nor later frame sees that work
        // undone, and before the requests go: what is flushed to the disk then is there before
        // anything leaves the device.
        foundation::FirstFrame::drawn();
        // The next start readies the fonts of this one's first frame while it loads.
        graphics::TextEngine::keepStartFonts();
        net::NetworkEngine::release();
        foundation::endStartHeap();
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
        shownWindow = display.get();
        reportFirstFrame();
        std::printf("lirvane: window shown\n");
        std::fflush(stdout);
    } else {
        // Without a window the frame is drawn off screen, as the window would show it.
        display::Screenshot::drawOffScreen(*window);
        reportFirstFrame();
    }
    loop.run();
    shownWindow = nullptr;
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
