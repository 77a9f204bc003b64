#include "platform/kits/DesktopHandoff.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/foundation/Config.h"
#include "platform/foundation/Shared.h"

namespace kits {
namespace {

// Starts `argv` detached (its own session, reaped by init). With `output`, waits for it
// instead and collects what it writes. False when it could not be started.
bool launch(const std::vector<std::string>& argv, std::string* output) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    int status[2];  // closed by exec; a byte in it means exec failed
    int out[2] = {-1, -1};
    if (pipe2(status, O_CLOEXEC) != 0 || (output && pipe2(out, O_CLOEXEC) != 0)) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        if (output) {
            close(out[0]);
            close(out[1]);
        }
        return false;
    }
    if (child == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(output ? out[1] : devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        if (!output) {
            setsid();
            if (fork() != 0) {
                _exit(0);  // the grandchild runs on, owned by init
            }
        }
        execvp(args[0], args.data());
        const char failed = 1;
        (void)!write(status[1], &failed, 1);
        _exit(127);
    }
    close(status[1]);
    if (output) {
        close(out[1]);
        char buffer[512];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                output->append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(out[0]);
    }
    char failed = 0;
    ssize_t got;
    while ((got = read(status[0], &failed, 1)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    int code = 0;
    while (waitpid(child, &code, 0) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        return false;
    }
    return !output || (WIFEXITED(code) && WEXITSTATUS(code) == 0);
}

}  // namespace

DesktopHandoff& DesktopHandoff::shared() {
    return foundation::Shared<DesktopHandoff>::instance();
}

void DesktopHandoff::setHook(Hook hook) {
    hook_ = std::move(hook);
}

std::optional<std::string> DesktopHandoff::scheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return std::nullopt;
    }
    std::string s = url.substr(0, colon);
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '+' || c == '-' || c == '.')) {
            return std::nullopt;
        }
        c = static_cast<char>(std::tolower(u));
    }
    return s;
}

bool DesktopHandoff::isAcceptable(const std::string& url) {
    const auto s = scheme(url);
    if (!s || *s == "file" || *s == "javascript" || *s == "data") {
        return false;
    }
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool DesktopHandoff::canOpenURL(const std::string& url) {
    if (!isAcceptable(url)) {
        return false;
    }
    if (hook_) {
        return hook_(url, false);
    }
    const std::string s = *scheme(url);
    // Schemes the configuration declares installed ("handoff.installedSchemes": [...]).
    const Json installed = foundation::Config::shared().value("handoff.installedSchemes");
    if (installed.is_array()) {
        for (const auto& entry : installed) {
            if (entry.is_string() && entry.get<std::string>() == s) {
                return true;
            }
        }
    }
    std::string handler;
    if (!launch({"xdg-mime", "query", "default", "x-scheme-handler/" + s}, &handler)) {
        return false;
    }
    handler.erase(
        std::remove_if(handler.begin(), handler.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
        handler.end());
    return !handler.empty();
}

bool DesktopHandoff::openURL(const std::string& url) {
    if (!isAcceptable(url)) {
        return false;
    }
    if (hook_) {
        return hook_(url, true);
    }
    return launch({"xdg-open", url}, nullptr);
}

}  // namespace kits
