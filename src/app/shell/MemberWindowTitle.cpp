/*
 * Builds the text of the window title from a member's two names and the sandbox folder, and sets
 * it on the application. Following an account subscribes an observer and names the windows at
 * once; each later account update takes the same path through nameAfter. That step reads the
 * account and the sandbox afresh and hands plain values to the static title functions, so no copy
 * of the names is kept between updates.
 */
#include "app/shell/MemberWindowTitle.h"

#include <cstdlib>
#include <system_error>

#include "app/service/LRVUserAccount.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"

namespace {

// A name from the service, fit for a window's title: one line, no control characters, and
// short enough for a task bar.
std::string titleText(const std::string& name) {
    std::string line;
    // The bytes are read as unsigned: as negative chars, the bytes of a multi-byte character (0x80
    // and up) would fall below 0x20 and become spaces.
    for (unsigned char c : name)
        line += (c < 0x20 || c == 0x7F) ? ' ' : char(c);
    line = foundation::text::trimmed(line);
    return std::string(foundation::text::utf8Prefix(line, MemberWindowTitle::kMaximumNameBytes));
}

// `path` as it can be compared with another: absolute, without "." and "..", without a
// separator at its end, and through the links of the part that exists.
std::filesystem::path comparable(const std::filesystem::path& path) {
    std::error_code ec;
    auto normal = std::filesystem::absolute(path, ec).lexically_normal();
    // A path such as "/a/b/" has an empty file name after normalizing, and its parent is "/a/b".
    // The root has no file name either, so it is left out.
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path();
    auto resolved = std::filesystem::weakly_canonical(normal, ec);
    return ec ? normal : resolved;
}

}  // namespace

std::shared_ptr<MemberWindowTitle> MemberWindowTitle::follow(LRVUserAccount& account) {
    auto title = std::make_shared<MemberWindowTitle>();
    account.addObserver(title);
    title->nameAfter(account);
    return title;
}

std::string MemberWindowTitle::sandboxName(const std::filesystem::path& sandbox) {
    if (sandbox.empty())
        return {};
    const auto standard = foundation::Sandbox::standardHome();
    const auto place = comparable(sandbox);
    if (!standard.empty() && place == comparable(standard))
        return {};
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        const auto homeFolder = comparable(home);
        const auto inside = place.lexically_relative(homeFolder);
        // With the home folder "/home/a", "/home/a/box" gives "box" and is shown as "~/box", while
        // "/srv/box" gives "../../srv/box", lies outside and is shown in full.
        if (!inside.empty() && *inside.begin() != "..")
            return "~/" + inside.string();
    }
    return place.string();
}

std::string MemberWindowTitle::title(const std::optional<std::string>& displayName,
                                     const std::optional<std::string>& userName,
                                     const std::filesystem::path& sandbox) {
    const std::string name = titleText(displayName.value_or(""));
    const std::string id = titleText(userName.value_or(""));
    std::string who = name.empty() ? id : name;
    // "Ann" with "ann1" reads "Ann (ann1)"; equal names are shown once.
    if (!name.empty() && !id.empty() && id != name)
        who += " (" + id + ")";
    std::string text = foundation::Bundle::main().infoString("CFBundleName");
    if (!who.empty())
        text = who + " \u2014 " + text;
    if (const std::string place = sandboxName(sandbox); !place.empty())
        text += " (" + place + ")";
    return text;
}

void MemberWindowTitle::userAccountDidUpdate(LRVUserAccount& account,
                                             const std::set<std::string>&) {
    nameAfter(account);
}

void MemberWindowTitle::nameAfter(const LRVUserAccount& account) {
    // A guest passes neither name, which leaves the bundle name and perhaps the sandbox.
    const bool member = account.isSNSUser();
    ui::Application::sharedApplication().setWindowTitle(title(
        member ? account.SNSDisplayName() : std::nullopt,
        member ? account.SNSUserName() : std::nullopt,
        foundation::Sandbox::hasHome() ? foundation::Sandbox::home() : std::filesystem::path()));
}
