#pragma once

#include <filesystem>

namespace foundation {

// The application's "device": one folder holding the platform's user-domain directories.
// Its home is, in order: the one set with setHome (the --home option), $LIRVANE_HOME,
// $XDG_DATA_HOME/lirvane, $HOME/.local/share/lirvane.
class Sandbox {
  public:
    using Path = std::filesystem::path;

    // Throws std::runtime_error when none of those is set (the program refuses to start
    // before it gets here).
    static Path home();
    // Makes `home` the sandbox and creates its directories.
    static void setHome(const Path& home);
    // Empty when none of the variables is set.
    static Path defaultHome();
    // The home of a start that names none, whatever $LIRVANE_HOME says: $XDG_DATA_HOME/lirvane,
    // else $HOME/.local/share/lirvane; empty without either.
    static Path standardHome();
    // Whether a home was chosen (setHome, or home() already asked for).
    static bool hasHome();
    // Whether `home` is another user's: a folder that is not this user's, or one to be made
    // inside another user's folder (neither this user's nor root's, nor sticky and open to all
    // as /tmp is), or where this user may not even look. Nothing is made or changed.
    static bool belongsToAnotherUser(const Path& home);

    static Path library();             // Library
    static Path caches();              // Library/Caches
    static Path applicationSupport();  // Library/Application Support
    static Path preferences();         // Library/Preferences
    static Path documents();           // Documents
    static Path tmp();                 // tmp
};

}  // namespace foundation
