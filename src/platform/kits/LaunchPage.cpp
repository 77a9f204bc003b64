/*
 * Writes small HTML pages that send the browser on to an address, and sees to their removal. write
 * clears out old pages, stores a new one under a random name and registers it in WrittenPages
 * together with the sign-in state it leads to. From there it goes by a timer, by signInEnded or,
 * if it leads to a sign-in, at the end of the program. destinationOf reads the address back and
 * relies on the exact markup and escaping that write uses.
 */
#include "platform/kits/LaunchPage.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/Text.h"
#include "platform/kits/PendingSignIns.h"
#include "platform/kits/RandomToken.h"

namespace kits {
namespace {

constexpr const char* kPrefix = "open-";
constexpr const char* kSuffix = ".html";
// write puts the address right after this text and destinationOf searches for it, so the two must
// share it.
constexpr const char* kRefresh = "<meta http-equiv=\"refresh\" content=\"0;url=";

// Prefix and suffix take 5 characters each, so a name needs more than 10: "open-.html" is
// rejected. The size test also keeps the subtraction from wrapping.
bool isPageName(const std::string& name) {
    return name.rfind(kPrefix, 0) == 0 && name.size() > 10 &&
           name.compare(name.size() - 5, 5, kSuffix) == 0;
}

// The pages this program wrote that are still there, with the state of the sign-in each leads
// to (empty for none).
struct WrittenPages {
    std::mutex mutex;
    std::map<std::filesystem::path, std::string> states;

    // The sign-ins end with the program.
    ~WrittenPages() {
        // Pages without a sign-in stay, since the browser may not have read them yet;
        // removeOldPages gets them later.
        std::error_code ec;
        for (const auto& [page, state] : states) {
            if (!state.empty())
                std::filesystem::remove(page, ec);
        }
    }

    void add(const std::filesystem::path& page, std::string state) {
        std::lock_guard lock(mutex);
        states[page] = std::move(state);
    }
    // The timer and signInEnded may both come for the same page; only the call that erases the
    // entry deletes the file.
    void remove(const std::filesystem::path& page) {
        {
            std::lock_guard lock(mutex);
            if (states.erase(page) == 0)
                return;
        }
        std::error_code ec;
        std::filesystem::remove(page, ec);
    }
    // Returns a copy, so that the caller can go through it while remove takes the mutex again and
    // alters the map.
    std::vector<std::filesystem::path> of(const std::string& state) {
        std::lock_guard lock(mutex);
        std::vector<std::filesystem::path> found;
        for (const auto& [page, its] : states) {
            if (its == state)
                found.push_back(page);
        }
        return found;
    }
};

WrittenPages& written() {
    return foundation::Shared<WrittenPages>::instance();
}

// The pages written before the browser could have read them long ago.
void removeOldPages(const std::filesystem::path& folder) {
    // A folder that cannot be read yields an empty iteration. Errors on single entries go to
    // `inner`, and such an entry is skipped.
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code inner;
        // The folder may hold other files, such as sockets; only regular files with a page's name
        // are considered.
        if (!isPageName(entry.path().filename().string()) || !entry.is_regular_file(inner))
            continue;
        const auto written = entry.last_write_time(inner);
        if (!inner && now - written > std::chrono::duration<double>(LaunchPage::kKeptSeconds))
            std::filesystem::remove(entry.path(), inner);
    }
}

// The ampersand comes last: "&amp;lt;" must become "&lt;", whereas replacing it first would go on
// to give "<".
std::string unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        text = foundation::text::replacingAll(text, entity, plain);
    return text;
}

}  // namespace

std::filesystem::path LaunchPage::write(const std::string& url) {
    const auto folder = foundation::FileManager::userRuntimeFolder();
    if (folder.empty())
        return {};
    removeOldPages(folder);
    // The address stands inside quoted attributes, so a quote in it must not appear as such;
    // destinationOf also depends on this to find its end.
    const std::string target = foundation::text::xmlEscaped(url);
    // No referrer: the page the browser is sent to learns nothing of this one.
    const std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"referrer\" content=\"no-referrer\">" +
        std::string(kRefresh) + target + "\"><title>Lirvane</title></head><body><p><a href=\"" +
        target + "\">Continue</a></p></body></html>\n";
    const auto path = folder / (kPrefix + RandomToken::hex() + kSuffix);
    if (!foundation::FileManager::writePrivateFile(page, path, false))
        return {};
    auto state = PendingSignIns::stateIn(url).value_or("");
    // A state nobody here waits for would never be reported as ended, so the page is kept as one
    // without a sign-in.
    if (!state.empty() && !PendingSignIns::shared().waitsFor(state))
        state.clear();
    written().add(path, std::move(state));
    foundation::dispatch::after(kKeptSeconds, [path] { written().remove(path); });
    return path;
}

void LaunchPage::signInEnded(const std::string& state) {
    // Pages without a sign-in are stored under the empty state; letting it through would remove
    // them all.
    if (state.empty())
        return;
    for (const auto& page : written().of(state))
        written().remove(page);
}

void LaunchPage::removeOld() {
    const auto folder = foundation::FileManager::userRuntimeFolder();
    if (!folder.empty())
        removeOldPages(folder);
}

std::string LaunchPage::fileURL(const std::filesystem::path& page) {
    return "file://" + foundation::percentEncoding::urlEncoded(page.string(), "/");
}

std::string LaunchPage::destinationOf(const std::filesystem::path& page) {
    const auto contents = foundation::FileManager::contentsAtPath(page);
    if (!contents)
        return {};
    const std::string text(contents->begin(), contents->end());
    const auto start = text.find(kRefresh);
    if (start == std::string::npos)
        return {};
    const auto from = start + std::string(kRefresh).size();
    // The first plain quote closes the attribute, because write escapes those in the address.
    const auto end = text.find('"', from);
    if (end == std::string::npos)
        return {};
    return unescaped(text.substr(from, end - from));
}

}  // namespace kits
