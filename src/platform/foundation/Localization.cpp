#include "platform/foundation/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include <map>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"

namespace foundation {

namespace {

constexpr const char* kDevelopmentLanguage = "en";

std::string developmentLanguage() {
    std::string region = Bundle::main().infoString("CFBundleDevelopmentRegion");
    return region.empty() ? kDevelopmentLanguage : region;
}

// Names go into file paths: only tag-like and table-like names are used.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

struct Localization::Tables {
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const Json>> loaded;
    const Json* table(const std::string& name, const std::string& language);
};

namespace {

// A table file parsed once per process for as long as it stays the same file: every new
// Localization (a reset, another language) reads the same bundle.
std::shared_ptr<const Json> parsedTable(const std::filesystem::path& path) {
    struct Parsed {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::shared_ptr<const Json> content;
    };
    static std::mutex mutex;
    static std::map<std::filesystem::path, Parsed> parsed;
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(path, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    std::unique_lock lock(mutex);
    if (!ec) {
        if (auto found = parsed.find(path); found != parsed.end() &&
                                            found->second.modified == modified &&
                                            found->second.size == size)
            return found->second.content;
    }
    lock.unlock();
    std::shared_ptr<const Json> content;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (auto json = json::parse(text.str()); json && json->is_object())
        content = std::make_shared<const Json>(std::move(*json));
    if (!ec) {
        lock.lock();
        parsed[path] = {modified, size, content};
    }
    return content;
}

}  // namespace

Localization::Localization() : tables_(std::make_unique<Tables>()) {}

Localization::~Localization() = default;

void Localization::prepareInBackground() {
    dispatch::global(dispatch::Priority::High, [] {
        Localization& localization = shared();
        const auto languages = localization.languageChain();
        std::lock_guard lock(localization.mutex_);
        (void)localization.lookUp({}, {}, languages);
    });
}

Localization& Localization::shared() {
    return Shared<Localization>::instance();
}

std::vector<std::string> Localization::languageChain() const {
    std::vector<std::string> chain;
    auto add = [&](const std::string& language) {
        if (!language.empty() && std::find(chain.begin(), chain.end(), language) == chain.end()) {
            chain.push_back(language);
        }
    };
    auto preferred = Locale::preferredLanguages();
    if (!preferred.empty()) {
        const std::string& first = preferred.front();
        add(first);
        // "zh-Hant-TW" → "zh-Hant" → "zh"
        for (std::size_t cut = first.rfind('-'); cut != std::string::npos && cut > 0;
             cut = first.rfind('-', cut - 1)) {
            add(first.substr(0, cut));
        }
    }
    add(developmentLanguage());
    return chain;
}

const Json* Localization::Tables::table(const std::string& name, const std::string& language) {
    auto key = std::make_pair(name, language);
    auto found = loaded.find(key);
    if (found == loaded.end()) {
        std::shared_ptr<const Json> content;
        if (isSafeName(language) && (name.empty() || isSafeName(name))) {
            auto path = Bundle::main().pathForResource(
                language, "json", name.empty() ? "strings" : "strings/" + name);
            if (path)
                content = parsedTable(*path);
        }
        found = loaded.emplace(key, std::move(content)).first;
    }
    return found->second.get();
}

std::optional<std::string> Localization::lookUp(const std::string& key, const std::string& name,
                                                const std::vector<std::string>& languages) {
    // The first language that has a table decides; the development language fills gaps.
    const Json* chosen = nullptr;
    for (const auto& language : languages) {
        if ((chosen = tables_->table(name, language)))
            break;
    }
    const Json* fallback = tables_->table(name, developmentLanguage());
    for (const Json* t : {chosen, fallback}) {
        if (!t)
            continue;
        if (const Json* value = json::get(*t, key); value && value->is_string()) {
            return value->get<std::string>();
        }
    }
    return std::nullopt;
}

std::string Localization::localizedString(const std::string& key, const std::string& value,
                                          const std::string& name) {
    auto languages = languageChain();
    std::lock_guard lock(mutex_);
    if (auto text = lookUp(key, name, languages))
        return *text;
    if (!name.empty()) {
        if (auto text = lookUp(key, {}, languages))
            return *text;
    }
    return value.empty() ? key : value;
}

std::string Localization::localizedStringForCount(const std::string& key, long long count,
                                                  const std::string& name) {
    auto languages = languageChain();
    std::string language = developmentLanguage();
    {
        std::lock_guard lock(mutex_);
        for (const auto& candidate : languages) {
            if (tables_->table(name, candidate)) {
                language = candidate;
                break;
            }
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
    if (U_SUCCESS(status) && rules) {
        std::string category;
        rules->select(static_cast<double>(count)).toUTF8String(category);
        std::lock_guard lock(mutex_);
        // Only the table of the language whose rules chose the category holds its forms.
        if (const Json* table = tables_->table(name, language)) {
            if (const Json* value = json::get(*table, key + "#" + category);
                value && value->is_string())
                return value->get<std::string>();
        }
    }
    return localizedString(key, {}, name);
}

std::string localizedStringForCount(const std::string& key, long long count) {
    return Localization::shared().localizedStringForCount(key, count);
}

std::string localizedString(const std::string& key, const std::string&) {
    return Localization::shared().localizedString(key);
}

std::string localizedStringFromTable(const std::string& key, const std::string& table,
                                     const std::string&) {
    return Localization::shared().localizedString(key, {}, table);
}

}  // namespace foundation
