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

    // The ISO 3166-1 two-letter country codes, upper case, in the platform's order.
    static std::vector<std::string> isoCountryCodes();
    // The region of a locale identifier ("ja_JP" → "JP"); "" when it names none.
    static std::string countryCode(const std::string& localeIdentifier);
    // The name of a country code in the language of a locale ("JP" in "ja_JP" → "日本");
    // "" for a code that names no country.
    static std::string displayNameForCountry(const std::string& code,
                                             const std::string& localeIdentifier);
};

}  // namespace foundation
