#pragma once

#include <string>
#include <vector>

namespace foundation {

// The user's languages and region.
class Locale {
public:
    // The preferred languages, most preferred first, as language tags ("ja", "en-GB").
    // From the setting "languages" (an array or comma-separated text), else $LANGUAGE,
    // $LC_ALL, $LC_MESSAGES or $LANG; "en" when none is set.
    static std::vector<std::string> preferredLanguages();
    // The current locale identifier ("ja_JP", "en_US"), from the setting "locale" or
    // the environment; "en_US" when none is set.
    static std::string currentLocaleIdentifier();
    // "ja_JP.UTF-8" → "ja-JP"; "C" and "POSIX" give "".
    static std::string languageTagFromPosix(const std::string& posix);
};

}  // namespace foundation
