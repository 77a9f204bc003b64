#pragma once

#include <filesystem>

namespace foundation {

// The user's runtime folder under the machine's temporary folder (/tmp), for a session whose
// desktop gives none ($XDG_RUNTIME_DIR unset: `su`, `sudo -u`, some minimal desktops). Every
// program of the user must find the same folder, and anyone may make a name there first.
// "lirvane-<uid>" when it is a real folder of the user's (narrowed to 0700 when an earlier run
// left it wider) or missing (it is then made, 0700). When another user holds that name (their
// folder, a link, a FIFO, a file), the user's folder is "lirvane-<uid>-XXXXXX", a fresh name
// made once, 0700, which the user's programs all find again by its owner: nobody else can own a
// folder of the user's, and in the sticky temporary folder nobody else can move or remove one.
// Of several such folders (two programs made one each at once) the first by name is the one.
class TemporaryRuntimeFolder {
  public:
    // The folder; empty when none can be had, which a line on the standard error says once.
    // The first time the usual name is another user's, a line says which folder is used.
    static std::filesystem::path path();

    // Where path() looks instead of /tmp; the previous place.
    static std::filesystem::path replaceRootForTesting(std::filesystem::path root);
};

}  // namespace foundation
