#pragma once

#include <filesystem>
#include <string>

namespace kits {

// A page the program writes for the browser to open instead of an address. Whatever the program
// hands the desktop goes on the command lines of its helper and of the browser, which every
// user of the machine may read, and an address may carry what unlocks something (a sign-in's
// ticket, a page's proof). The address goes instead into a page of its own in the user's private
// runtime folder (foundation::FileManager::userRuntimeFolder: 0700, the page 0600), which sends
// the browser on to it; only the page's path is handed over, which nobody else may open.
class LaunchPage {
  public:
    // How long a page is kept: the browser reads it once it has started, which may take a while,
    // and then needs it no more. The program that wrote it removes it then (on its clock), or
    // sooner when the sign-in it leads to ends; what a program that ended left behind goes at the
    // next start, or when the next page is written.
    static constexpr double kKeptSeconds = 60;

    // Writes a page leading to `url` (an http or https address); its path, or an empty one when
    // there is no private folder to write it in (nothing is then opened). A page whose address
    // carries the state of a sign-in this program waits on (PendingSignIns) goes with it.
    static std::filesystem::path write(const std::string& url);
    // The sign-in whose state is `state` ended: the pages leading to it go.
    static void signInEnded(const std::string& state);
    // Pages older than kKeptSeconds go, whichever of the user's programs wrote them.
    static void removeOld();
    // "file://" and the page's path, as the desktop's helper takes it.
    static std::string fileURL(const std::filesystem::path& page);
    // The address the page at `page` leads to; empty when it is not such a page.
    static std::string destinationOf(const std::filesystem::path& page);
};

}  // namespace kits
