#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Format.h"
#include "platform/foundation/Shared.h"

namespace foundation {

// Localised texts from the string tables in the resources: the main table in
// strings/<language>.json, a named table in strings/<table>/<language>.json (each one
// JSON object of key → text). The language is the first preferred language: its table
// ("ja-JP"), else that of its base language ("ja"), else the development language
// ("en"). A key missing there is looked up in the development language's table, and a
// named table falls back to the main table; a key found nowhere gives the key itself.
class Localization {
  public:
    static Localization& shared();
    // Reads the main table of the language chain on a worker: the start's screens ask for
    // their first texts soon after, and find it read (or wait for the rest of the reading).
    static void prepareInBackground();

    // `value` is what a missing key gives when it is not empty.
    std::string localizedString(const std::string& key, const std::string& value = {},
                                const std::string& table = {});
    // The text of `key` for `count` things. A table holds the plural forms of a key, as a
    // strings dictionary does, under "KEY#one", "KEY#few", … (the plural categories of the
    // table's language); a category the table has no form for uses the key itself.
    std::string localizedStringForCount(const std::string& key, long long count,
                                        const std::string& table = {});
    // The languages whose tables are searched, in order ("ja-JP", "ja", "en").
    std::vector<std::string> languageChain() const;

    ~Localization();

  private:
    friend class Shared<Localization>;
    Localization();
    struct Tables;
    std::optional<std::string> lookUp(const std::string& key, const std::string& table,
                                      const std::vector<std::string>& languages);

    std::mutex mutex_;
    std::unique_ptr<Tables> tables_;  // loaded on first use, by (table, language)
};

// The localised text of `key` in the main table; `comment` is for translators only.
std::string localizedString(const std::string& key, const std::string& comment = {});
std::string localizedStringFromTable(const std::string& key, const std::string& table,
                                     const std::string& comment = {});

// The localised text of `key` for `count` things (see Localization::localizedStringForCount).
std::string localizedStringForCount(const std::string& key, long long count);

// The localised text of `key` used as a format with `args`.
template <class... Args>
std::string localizedFormat(const std::string& key, Args&&... args) {
    return format(localizedString(key), std::forward<Args>(args)...);
}

}  // namespace foundation
