#pragma once

#include <filesystem>
#include <map>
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
    // `keptDrawings`: a folder where the drawings are kept for the next processes of the same
    // program (see LocalService::Options::keptDrawings); empty: drawn in every process.
    explicit FilterCatalogue(std::filesystem::path resourceDirectory,
                             std::filesystem::path keptDrawings = {});

    // The list, with the package and pack URLs under `baseURL`.
    Json filterList(const std::string& baseURL);
    Json alertFile(const std::string& baseURL);
    // The bytes of a package ("packages/<name>.zip"), a pack ("thumbnails/<name>.zip") or
    // a picture ("images/<name>.png"); nullopt for anything else.
    std::optional<std::string> file(const std::string& folder, const std::string& name);

  private:
    // The files drawn here: "packages/x.zip" → bytes, and each package's MD5.
    struct Drawn {
        std::map<std::string, std::string> files;
        std::map<std::string, std::string> md5;
    };
    // Drawn once per process on first use and shared by every catalogue: the same bytes
    // on every run, and drawing them is most of what a service's first filter request costs.
    // The first catalogue to ask reads them from its kept drawings when these are usable.
    const Drawn& drawn() const;

    std::filesystem::path resourceDirectory_;
    std::filesystem::path keptDrawings_;
};

}  // namespace localservice
