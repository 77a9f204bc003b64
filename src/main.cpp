// lirvane: the program. Sets up the sandbox and configuration, then runs the main loop.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/foundation/Config.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

namespace {
void usage() {
    std::puts(
        "usage: lirvane [--home DIR] [--headless]\n"
        "  --home DIR   use DIR as the device's sandbox (default $LIRVANE_HOME or\n"
        "               ~/.local/share/lirvane)\n"
        "  --headless   run without a window");
}
}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            foundation::Sandbox::setHome(argv[++i]);
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "lirvane: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        }
    }
    foundation::RunLoop::main().bindToCurrentThread();
    foundation::Config::shared().reload();
    std::printf("lirvane: sandbox %s%s\n", foundation::Sandbox::home().c_str(),
                headless ? " (headless)" : "");
    // The application object and its window arrive with the UI layer; until then the
    // program starts, reports its sandbox and ends.
    return 0;
}
