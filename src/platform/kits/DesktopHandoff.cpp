#include "platform/kits/DesktopHandoff.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <thread>

#include "platform/foundation/Shared.h"
#include "platform/kits/LaunchPage.h"
#include "platform/kits/SchemeHandlers.h"

namespace kits {
namespace {

constexpr std::array<std::string_view, 3> kSchemes = {"http", "https", "mailto"};

// Starts `program` with `url` as its one argument, in a session of its own with no
// terminal, and does not wait: a thread of its own collects it when it ends.
bool launch(const char* program, const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null",
                                         fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    // Its own session: a signal to the program's terminal is not the helper's.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    std::string argument = url;
    char* argv[] = {const_cast<char*>(program), argument.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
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
    if (!s || std::find(kSchemes.begin(), kSchemes.end(), *s) == kSchemes.end())
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::string DesktopHandoff::handedOn(const std::string& url) {
    if (scheme(url) != "mailto")
        return url;
    // A mail client may honour more than a draft ("attach=", "bcc=", headers): the draft's
    // recipient, subject and body are all that is handed on.
    const auto end = url.find('#');
    const std::string whole = url.substr(0, end);
    const auto question = whole.find('?');
    std::string kept = whole.substr(0, question);
    if (question == std::string::npos)
        return kept;
    char separator = '?';
    std::size_t start = question + 1;
    while (start <= whole.size()) {
        auto amp = whole.find('&', start);
        if (amp == std::string::npos)
            amp = whole.size();
        const std::string field = whole.substr(start, amp - start);
        std::string name = field.substr(0, field.find('='));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "subject" || name == "body") {
            kept += separator + field;
            separator = '&';
        }
        start = amp + 1;
    }
    return kept;
}

void DesktopHandoff::setApplicationsFolders(
    std::optional<std::vector<std::filesystem::path>> folders) {
    applicationsFolders_ = std::move(folders);
}

bool DesktopHandoff::canOpenURL(const std::string& url) {
    if (!isAcceptable(url)) {
        const auto s = scheme(url);
        if (!s || std::find(kSchemes.begin(), kSchemes.end(), *s) != kSchemes.end())
            return false;
        return SchemeHandlers::isRegistered(*s, applicationsFolders_
                                                    ? *applicationsFolders_
                                                    : SchemeHandlers::applicationsFolders());
    }
    // The desktop opens web and mail addresses with whatever it has (a browser at least);
    // asking it first would hold up the caller.
    return hook_ ? hook_(url, false) : true;
}

bool DesktopHandoff::openURL(const std::string& url) {
    if (!isAcceptable(url))
        return false;
    const std::string handed = handedOn(url);
    if (hook_)
        return hook_(handed, true);
    if (scheme(handed) == "mailto")
        return launch("xdg-open", handed);
    // A web address may unlock something (a sign-in's ticket, a page's proof): it goes to the
    // browser through a page only this user may open, never on a command line.
    const auto page = LaunchPage::write(handed);
    return !page.empty() && launch("xdg-open", LaunchPage::fileURL(page));
}

}  // namespace kits
