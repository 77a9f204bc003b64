/*
 * Answers requests for the notices of one language, a page at a time, and serves the help page
 * that a built-in notice links to. Each request gathers its list anew, from the data folder's file
 * or, failing that, from the built-in pair, and the route then cuts the wanted page out of it.
 * Nothing is kept between requests, so an edited file shows at the next one.
 */
#include "NoticeEndpoints.h"

#include <fstream>
#include <sstream>

#include "Router.h"
#include "ServiceRequest.h"
#include "ServiceWorld.h"
#include "WorldPage.h"

namespace localservice {
namespace {

// The built-in notices; the filters notice links to its how-to page on the site, which
// the application opens in its push-contents page.
Json builtInNotices(const std::string& language, const std::string& site) {
    // Compares the start of the text, so "ja" and "ja-JP" both read Japanese; other languages get
    // English.
    bool japanese = language.rfind("ja", 0) == 0;
    const std::string howTo = "<a href=\"" + site +
                              "/howto/filters.html?locale=" + (japanese ? "ja" : "en") + "\">" +
                              (japanese ? "使い方を見る" : "See how") + "</a>";
    // The order here is the order shown: the route slices the list without sorting by "sortKey".
    return Json::array(
        {{{"sortKey", 2},
          {"title", japanese ? "ローカルの世界へようこそ" : "Welcome to the local world"},
          {"timestamp", "2024-01-02 09:00:00.000"},
          {"content", japanese ? "<p>このサービスは試用とテストのためのローカルの世界です。</p>"
                               : "<p>This service is a local world for trying the application "
                                 "and for tests.</p>"},
          {"version", 1},
          {"keyStr", "welcome"}},
         {{"sortKey", 1},
          {"title", japanese ? "新しいフィルター" : "New filters"},
          {"timestamp", "2024-01-01 09:00:00.000"},
          {"content", (japanese ? "<p>3 つのフィルターがフィルターの列に加わりました。</p>"
                                : "<p>Three new filters are in your filter strip.</p>") +
                          ("<p>" + howTo + "</p>")},
          {"version", 1},
          {"keyStr", "filters"}}});
}

// The notices of a language: those of "notices.json" in the data folder ({"<language>":
// [notice, ...]}, newest first) when it holds the language, else the built-in pair.
Json noticesOf(const ServiceWorld& world, const std::string& language) {
    // A missing file, text that does not parse, an absent language or a value that is not an array
    // all lead to the built-in pair. An empty array counts as a list, so it leaves that language
    // without notices.
    std::ifstream in(world.dataDirectory() / "notices.json");
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = foundation::json::parse(text.str());
        const Json* list = parsed ? foundation::json::get(*parsed, language) : nullptr;
        if (list && list->is_array())
            return *list;
    }
    return builtInNotices(language, world.baseURL());
}

}  // namespace

bool NoticeEndpoints::acceptsKey(const std::string* key, const std::string& apiKey) {
    // A missing or empty key fails first, even when no service key was given.
    if (!key || key->empty())
        return false;
    return apiKey.empty() || *key == apiKey;
}

void NoticeEndpoints::install(Router& router, ServiceWorld& world) {
    router.add("GET", "/notices/get/v1/:language/:page", Access::APIKey,
               [&world](ServiceRequest& request) {
                   const std::int64_t page = request.integer("page");
                   Json all = noticesOf(world, request.text("language"));
                   Json list = Json::array();
                   // Pages count from 0: with 45 notices, page 2 gives the last 5 and page 3 none.
                   // The test comes before the cast to an unsigned type, and a negative page gets
                   // an empty list with the full count.
                   if (page >= 0) {
                       const auto first = static_cast<std::size_t>(page * kPageSize);
                       for (std::size_t i = first; i < all.size() && i < first + kPageSize; ++i)
                           list.push_back(all[i]);
                   }
                   return ServiceAnswer::json(
                       Json{{"status", "1"}, {"count", all.size()}, {"notices", list}});
               });
    // The site's how-to pages that notices link to: help, anyone's.
    router.add(
        "GET", "/howto/:page", Access::None,
        [](ServiceRequest& request) {
            if (request.text("page") != "filters.html")
                return WorldPage::answer("Not found", "<p>No such page.</p>", 404);
            return WorldPage::answer("How to",
                                     "<h1>New filters</h1><p>Open the camera, take a "
                                     "photo and pick a filter from the row under it.</p>");
        },
        Reach::Anyone);
}

}  // namespace localservice
