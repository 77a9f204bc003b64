#include "platform/foundation/Locale.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/Config.h"

namespace foundation {

std::string Locale::languageTagFromPosix(const std::string& posix) {
    std::string tag = posix.substr(0, posix.find_first_of(".@"));
    if (tag == "C" || tag == "POSIX")
        return {};
    for (char& c : tag) {
        if (c == '_')
            c = '-';
    }
    return tag;
}

std::vector<std::string> Locale::preferredLanguages() {
    std::vector<std::string> languages;
    auto addList = [&](const std::string& text, char separator) {
        std::stringstream in(text);
        std::string item;
        while (std::getline(in, item, separator)) {
            auto first = item.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            item = languageTagFromPosix(item.substr(first, item.find_last_not_of(' ') - first + 1));
            if (!item.empty())
                languages.push_back(item);
        }
    };
    Json setting = Config::shared().value("languages");
    if (setting.is_array()) {
        for (const auto& item : setting) {
            if (item.is_string())
                addList(item.get<std::string>(), ',');
        }
    } else if (setting.is_string()) {
        addList(setting.get<std::string>(), ',');
    }
    if (languages.empty()) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* env = std::getenv(name);
            if (env && *env) {
                addList(env, ':');
                if (!languages.empty())
                    break;
            }
        }
    }
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

std::string Locale::currentLocaleIdentifier() {
    if (auto setting = Config::shared().optionalString("locale"))
        return *setting;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* env = std::getenv(name);
        if (env && *env) {
            std::string id(env);
            id = id.substr(0, id.find_first_of(".@"));
            if (!id.empty() && id != "C" && id != "POSIX")
                return id;
        }
    }
    return "en_US";
}

std::vector<std::string> Locale::isoCountryCodes() {
    std::vector<std::string> codes;
    for (const char* const* code = icu::Locale::getISOCountries(); code && *code; ++code)
        codes.emplace_back(*code);
    return codes;
}

std::string Locale::countryCode(const std::string& localeIdentifier) {
    return icu::Locale::createCanonical(localeIdentifier.c_str()).getCountry();
}

std::string Locale::displayNameForCountry(const std::string& code,
                                          const std::string& localeIdentifier) {
    if (code.size() != 2)
        return {};
    std::string upper = code;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    icu::Locale region("", upper.c_str());
    icu::UnicodeString name;
    region.getDisplayCountry(icu::Locale::createCanonical(localeIdentifier.c_str()), name);
    std::string out;
    name.toUTF8String(out);
    // ICU echoes a code it cannot name.
    return out == upper ? std::string() : out;
}

}  // namespace foundation
