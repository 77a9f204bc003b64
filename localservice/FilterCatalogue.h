#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace localservice {

// The filter storage of the local world: the filter list ("newFilters_v7.json" form), the
// filter packages and thumbnail packs it names (zip archives of pictures drawn here in
// code, each listed with its MD5) and the filter-alert file with its picture. The
// application's own built-in list, when the resources hold one, heads the list, so that
// a merge keeps the filters that ship with the application.
class FilterCatalogue {
  public:
    explicit FilterCatalogue(std::filesystem::path resourceDirectory);

    // The list, with the package and pack URLs under `baseURL`.
    Json filterList(const std::string& baseURL);
    Json alertFile(const std::string& baseURL);
    // The bytes of a package ("packages/<name>.zip"), a pack ("thumbnails/<name>.zip") or
    // a picture ("images/<name>.png"); nullopt for anything else.
    std::optional<std::string> file(const std::string& folder, const std::string& name);

  private:
    void build();

    std::filesystem::path resourceDirectory_;
    std::mutex mutex_;
    bool built_ = false;
    std::map<std::string, std::string> files_;  // "packages/x.zip" → bytes
};

}  // namespace localservice
