#pragma once

namespace localservice {

class FilterCatalogue;
class Router;
class ServiceWorld;

// The cloud storage and the log hosts of the local world: the server-driven settings and
// inquiry files, the filter list with its packages, packs and alert file, the stored
// photos and icons, the share pages of posts, the usage stamps and lifecycle records.
class StorageEndpoints {
  public:
    static void install(Router& router, ServiceWorld& world, FilterCatalogue& filters);

    // The suggested hashtag that opens the newest posts, per language of the settings: the
    // application's "#" followed by its newest-posts title in that language.
    static constexpr const char* kNewestPostsEnglish = "#NewPhotos";
    static constexpr const char* kNewestPostsJapanese = "#新着写真";
};

}  // namespace localservice
