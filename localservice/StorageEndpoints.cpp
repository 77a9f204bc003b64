/*
 * Serves the files the application fetches (settings, filter packages, photos, icons and a post's
 * share page) and takes in its log records. Settings files are built from the database or the
 * filter catalogue for each request, unless a file under the data folder replaces them. Pictures
 * and filter files are looked up by name and answered with 404 when there is none. The handlers
 * hold references to the world and the catalogue, so both must live as long as the router.
 */
#include "StorageEndpoints.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "FilterCatalogue.h"
#include "RequestBody.h"
#include "Router.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "SiteEndpoints.h"
#include "StoredPicture.h"
#include "WorldPage.h"
#include "platform/foundation/Text.h"

namespace localservice {
namespace {

constexpr std::size_t kMaximumRecords = 100;
// Counts the hashtags after the opening entry, so a full list has 11 entries.
constexpr std::int64_t kSuggestedHashtags = 10;

// A file of the same path under "<data>/storage" wins over the built-in one, so that a
// person can try other settings without rebuilding.
std::optional<Json> storedOverride(ServiceWorld& world, const std::string& path) {
    // Opened anew for each request, so an edited file takes effect without a restart. The path is
    // one of the fixed names given in installFiles, not something from the request.
    std::ifstream in(world.dataDirectory() / "storage" / path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Text that cannot be parsed gives no value either, and the caller then falls back to the
    // built-in settings.
    return RequestBody::parseJSON(text.str(), 4 * 1024 * 1024, 64);
}

// The suggested hashtags of a language: first the entry that opens the newest posts of
// the whole service (the application's "#" + its newest-posts title), then the hashtags of
// the newest posts, and the standing suggestions when the world has few.
Json suggestedHashtags(ServiceWorld& world, const char* newestPosts,
                       std::initializer_list<const char*> standing) {
    Json list = Json::array({newestPosts});
    // Keeps the first place of a tag and drops later repeats, so a standing suggestion that is
    // already in use, or equals the opening entry, does not appear twice.
    auto add = [&list](const std::string& tag) {
        if (std::find(list.begin(), list.end(), Json(tag)) == list.end())
            list.push_back(tag);
    };
    // Grouping gives one row for each tag, and the highest post id in the group stands for its
    // latest use. Tags found only on deleted posts do not appear.
    world.db().run(
        "SELECT h.tag FROM hashtags h JOIN posts p ON p.id = h.post_id WHERE p.deleted = 0 "
        "GROUP BY h.tag ORDER BY MAX(h.post_id) DESC LIMIT ?",
        {kSuggestedHashtags}, [&](const SqlRow& row) { add(row.text(0)); });
    for (const char* tag : standing) {
        // The size includes the opening entry, hence "greater than". With 7 tags from posts the
        // list has 8 entries; up to three standing tags are added, and at 11 the loop stops.
        if (list.size() > kSuggestedHashtags)
            break;
        add(tag);
    }
    return list;
}

Json applicationSettings(ServiceWorld& world) {
    // Type 3 also satisfies this condition, so the shops collected below are among the celebrities
    // too.
    Json celebrities = Json::array();
    world.db().run("SELECT id FROM members WHERE user_type >= 2 ORDER BY id", {},
                   [&](const SqlRow& row) { celebrities.push_back(row.integer(0)); });
    // The shops are the official members of type 3 (the shops of the official list): the
    // application shows their limited products, where points are spent. Its "version" is
    // the last application version with the shop, so every version has it.
    Json shops = Json::array();
    world.db().run("SELECT id FROM members WHERE user_type = 3 ORDER BY id", {},
                   [&](const SqlRow& row) { shops.push_back(row.integer(0)); });
    // Both language lists come from the same query over all posts and differ only in their opening
    // entry and standing tags.
    return Json{{"shop", {{"version", "999"}, {"ids", shops}}},
                {"downloadTracking", 0},
                {"downloadTrackingForVersion", "0"},
                {"rewardVisibledForVersion", "999"},
                {"hashtags",
                 {{"default", suggestedHashtags(world, StorageEndpoints::kNewestPostsEnglish,
                                                {"#sunset", "#sky", "#cat", "#food", "#lirvane"})},
                  {"ja", suggestedHashtags(world, StorageEndpoints::kNewestPostsJapanese,
                                           {"#夕焼け", "#空", "#猫", "#ごはん", "#lirvane"})}}},
                {"celebrities", celebrities},
                {"alerts", {{"popularsAlerts", Json::array()}}},
                {"romNoticeCelebrities", SiteEndpoints::romNoticeCelebrities(world.baseURL())}};
}

// Categories with detail lines a person would pick from, and one without any (the
// application offers to write about such a category as a whole).
Json inquiryFormats() {
    return Json{
        {"inquiryFormats",
         {{"en",
           Json::array({{{"category", "Using the app"},
                         {"details", Json::array({"Camera and editing", "Sharing"})}},
                        {{"category", "My account"}, {"details", Json::array({"Signing in"})}},
                        {{"category", "Other"}, {"details", Json::array()}}})},
          {"ja", Json::array({{{"category", "アプリの使い方"},
                               {"details", Json::array({"撮影・編集", "シェア"})}},
                              {{"category", "アカウント"}, {"details", Json::array({"ログイン"})}},
                              {{"category", "その他"}, {"details", Json::array()}}})}}}};
}

void installFiles(Router& router, ServiceWorld& world, FilterCatalogue& filters) {
    // The path and the builder are copied into the handler, which outlives this call. The builder
    // runs as an argument of value_or, so it is called even when a stored file is found; keep it
    // free of side effects.
    auto settingsFile = [&world](const std::string& path, std::function<Json()> builtIn) {
        return [&world, path, builtIn](ServiceRequest&) {
            return ServiceAnswer::json(storedOverride(world, path).value_or(builtIn()));
        };
    };
    router.add(
        "GET", "/lirvane-settings/JSON/ios/application_v2.json", Access::None,
        settingsFile("application_v2.json", [&world] { return applicationSettings(world); }));
    router.add("GET", "/lirvane-settings/JSON/ios/inquiry.json", Access::None,
               settingsFile("inquiry.json", [] { return inquiryFormats(); }));
    router.add("GET", "/lirvane-filters/newFilters_v7.json", Access::None,
               settingsFile("newFilters_v7.json",
                            [&world, &filters] { return filters.filterList(world.baseURL()); }));
    router.add("GET", "/lirvane-filters/filter_alert.json", Access::None,
               settingsFile("filter_alert.json",
                            [&world, &filters] { return filters.alertFile(world.baseURL()); }));
    // Takes the list straight from the catalogue, so a stored newFilters_v7.json changes the file
    // route above but not this answer.
    router.json("GET", "/filters/getAll/v1", Access::None, [&world, &filters](ServiceRequest&) {
        return Json{{"filters", filters.filterList(world.baseURL())["filters"]}};
    });
    // The handler keeps both pointers beyond this call, so the folder and the type must be string
    // literals, as they are below.
    auto filterFile = [&filters](const char* folder, const char* type) {
        return [&filters, folder, type](ServiceRequest& request) {
            auto bytes = filters.file(folder, request.text("name"));
            if (!bytes)
                return ServiceAnswer::json({{"status", 0}, {"error", {{"code", "err.404"}}}}, 404);
            return ServiceAnswer::raw(*bytes, type);
        };
    };
    router.add("GET", "/lirvane-filters/packages/:name", Access::None,
               filterFile("packages", "application/zip"));
    router.add("GET", "/lirvane-filters/thumbnails/:name", Access::None,
               filterFile("thumbnails", "application/zip"));
    router.add("GET", "/lirvane-filters/images/:name", Access::None,
               filterFile("images", "image/png"));

    // The flag chooses the directory, which keeps the two routes apart: a photo's name asked for
    // under /icons is looked up among the icons only.
    auto picture = [&world](bool icon) {
        return [&world, icon](ServiceRequest& request) {
            auto bytes = StoredPicture::read(icon ? world.iconDirectory() : world.photoDirectory(),
                                             request.text("name"));
            if (!bytes)
                return ServiceAnswer::json({{"status", 0}, {"error", {{"code", "err.404"}}}}, 404);
            return ServiceAnswer::raw(*bytes, "image/jpeg");
        };
    };
    router.add("GET", "/photos/:name", Access::None, picture(false));
    router.add("GET", "/icons/:name", Access::None, picture(true));

    // The share page of a post: the photo and its text, for the outside networks' links.
    router.add("GET", "/p/:post", Access::None, [&world](ServiceRequest& request) {
        // The viewer 0 stands for no member, since the page is opened from outside without a
        // sign-in.
        auto post = world.postJSON(request.integer("post"), 0);
        if (!post)
            return WorldPage::answer("Not found", "<p>No such post.</p>", 404);
        std::string photo;
        // Only the first photo is shown. A post without one leaves the address empty, and the page
        // is still built with the text.
        if (const Json* first = foundation::json::at((*post)["photos"], 0))
            photo = foundation::json::stringFromValue(*first).value_or("");
        // The address is placed inside a quoted attribute and the text inside a paragraph, so both
        // are escaped; a "<" in a post would otherwise be read as the start of a tag.
        return WorldPage::answer(
            foundation::json::string((*post)["user"], "displayName"),
            "<img src=\"" + foundation::text::xmlEscaped(photo) +
                "\" width=\"320\" height=\"320\"><p>" +
                foundation::text::xmlEscaped(foundation::json::string(*post, "text")) + "</p>");
    });
}

void installLogs(Router& router, ServiceWorld& world) {
    // Lifecycle records: "logdata" holds the queue as a JSON array of flat records.
    router.json("POST", "/stamps/v1", Access::None, [&world](ServiceRequest& request) {
        auto records = RequestBody::parseJSON(request.text("logdata"), 512 * 1024, 4);
        // An empty array passes and is answered like any other; 101 records are refused as a
        // whole.
        if (!records || !records->is_array() || records->size() > kMaximumRecords)
            throw ServiceError(ServiceError::kBadRequest, "logdata is not a list of records");
        // The records are gathered first and kept only after the loop, so one that is no object
        // makes the request fail with none of its records kept.
        std::vector<std::string> bodies;
        for (const auto& record : *records) {
            if (!record.is_object())
                throw ServiceError(ServiceError::kBadRequest, "a record is not an object");
            bodies.push_back(record.dump());
        }
        world.keepRecords("stamp", bodies);
        return Json::object();
    });
    // The maker library's uploader: its stamps in the query.
    router.add("GET", "/sandbox/app/update", Access::None, [&world](ServiceRequest& request) {
        Json record = Json::object();
        for (const auto& [key, value] : request.parameters)
            record[key] = value;
        // Measured on the finished JSON, so names, quotes and escapes count towards the 65536
        // bytes as well as the values.
        if (record.dump().size() > 64 * 1024)
            throw ServiceError(ServiceError::kBadRequest, "the stamps are too long");
        world.keepRecords("kvt", {record.dump()});
        return ServiceAnswer::raw("OK", "text/plain");
    });
}

}  // namespace

// The two parts share no state, and only the file routes need the catalogue.
void StorageEndpoints::install(Router& router, ServiceWorld& world, FilterCatalogue& filters) {
    installFiles(router, world, filters);
    installLogs(router, world);
}

}  // namespace localservice
