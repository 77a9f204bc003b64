#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace localservice {

class ServiceWorld;

// A small world to try the application in, made on the first start of an empty data folder:
// a handful of members with icons and posts (photos drawn by the application's pictograms),
// hashtags, comments, likes and follows among them, the official account with its posts,
// and a shop whose products, like the point offers, wallpapers and notices, the service
// serves to every member. The same world on every run, dated from the service's clock.
class SeedWorld {
  public:
    struct Summary {
        std::int64_t official = 0;          // the official account
        std::int64_t shop = 0;              // the seller
        std::vector<std::int64_t> members;  // every seeded member, the two above first
        std::vector<std::int64_t> posts;    // oldest first
        std::size_t comments = 0;
        std::size_t likes = 0;
    };

    // True when the folder is missing or holds nothing: the service starts there for the
    // first time.
    static bool isEmptyFolder(const std::filesystem::path& dataDirectory);
    // Adds the seeded world to `world` in one transaction.
    static Summary seed(ServiceWorld& world);
};

}  // namespace localservice
