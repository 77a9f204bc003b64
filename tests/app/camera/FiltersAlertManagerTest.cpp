#include <gtest/gtest.h>

#include <fstream>

#include "app/camera/FiltersAlertManager.h"
#include "app/service/ImageCacheManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Shared.h"
#include "platform/foundation/UserDefaults.h"
#include "support/FilterStorage.h"
#include "support/StandInService.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CannedResponse;
using testsupport::FilterStorage;
using testsupport::StandInService;

// The manual clock starts at 2026-01-01 00:00:00 UTC; the system zone is set to UTC.
constexpr const char* kNow = "2026-01-01 00:00:00";

// Builds an alert that is due at kNow: its window runs from a month before to a month after, it
// has an English message, and it names no minimum version.
Json alert(const std::string& id, Json extra = Json::object()) {
    Json a = {
        {"alertId", id},
        {"startDate", "2025-12-01 00:00:00"},
        {"endDate", "2026-02-01 00:00:00"},
        {"messages", Json::array({Json{{"locale", "en"}, {"title", "T"}, {"message", "M"}}})}};
    // Keys in `extra` replace the defaults above, including alertId. A null value stays in the
    // object as null, which is how the tests produce an alert with a null start or end date.
    a.update(extra);
    return a;
}

class FiltersAlertManagerTest : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        service.useForAllEndpoints();
        // The alerts' dates carry no zone, so the zone is fixed here; in another one the cases
        // that differ by a single second would shift by hours.
        foundation::Config::shared().set("timeZone", "UTC");
    }

    // Looks the instance up on each call, so that code after restarted() works with the new
    // manager instead of a reference to the old one.
    FiltersAlertManager& manager() { return FiltersAlertManager::sharedManager(); }
    // Imitates an app restart: the shared instance is dropped and the next access makes a new one,
    // whose list can then come from the stored file alone.
    FiltersAlertManager& restarted() {
        foundation::Shared<FiltersAlertManager>::reset();
        return FiltersAlertManager::sharedManager();
    }

    // execute, and run the main loop until its outcome shows.
    void execute(const std::function<bool()>& done) {
        // execute() does not wait for the answer, so `done` has to describe something that is not
        // true yet.
        manager().execute();
        EXPECT_TRUE(runUntil(done));
    }
    // execute with a list of `count` alerts to come.
    void executeExpecting(std::size_t count) {
        // The wait ends at once if the list already has `count` entries, so this helper suits a
        // fetch that changes the size. Tests that expect the same size again use execute() with a
        // stricter condition.
        execute([&] {
            const auto& alerts = manager().filtersAlerts();
            return alerts && alerts->size() == count;
        });
    }
    std::size_t requestsFor(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : service.requests())
            n += r.path == path;
        return n;
    }

    // Asks for the due alert `times` times and notes "-" when there is none. Each alert handed out
    // is remembered by the manager, so calling this changes what later calls return.
    std::vector<std::string> handOut(int times) {
        std::vector<std::string> ids;
        for (int i = 0; i < times; ++i) {
            auto a = manager().filtersAlertBeforeCheck();
            ids.push_back(a ? foundation::json::string(*a, "alertId") : "-");
        }
        return ids;
    }

    StandInService service;
    // Declared after `service` because members are initialized in declaration order and this one
    // is built from it.
    FilterStorage storage{service};
};

TEST_F(FiltersAlertManagerTest, AFetchReplacesTheListStoresItAndPreloadsPictures) {
    const std::string picture =
        storage.serve("/alerts/a.png", testsupport::drawnPNG(20, 10, 1, 2, 3), "image/png");
    storage.serveAlerts(
        {{"alerts", Json::array({alert("a", {{"imageurl", picture}}), alert("b")})}});
    executeExpecting(2);
    EXPECT_TRUE(fs::exists(foundation::Sandbox::caches() / "filters_alert/alerts.plist"));
    // The pictures are loaded separately from the list, so having two alerts does not mean that
    // the picture is already cached.
    EXPECT_TRUE(runUntil([&] {
        return ImageCacheManager::sharedInstance().cachedImageWithURL(picture) != nullptr;
    }));
    // The list survives a restart and a failed fetch, which preloads its pictures again.
    service.route(StandInService::Endpoint::Storage, "GET", FilterStorage::kAlertPath,
                  CannedResponse::text("down", "text/plain", 500));
    // Without emptying the cache the picture would still be there, and a second preload could not
    // be told from the first.
    ImageCacheManager::sharedInstance().deleteAllCacheFiles();
    restarted();
    // The list read from the file already has two alerts, so its size says nothing about progress.
    // The second request for the picture does: the first came from the fetch before the restart.
    execute([&] { return requestsFor("/storage/alerts/a.png") == 2; });
    EXPECT_EQ(requestsFor("/storage/lirvane-filters/filter_alert.json"), 2u);
    ASSERT_TRUE(manager().filtersAlerts());
    EXPECT_EQ(manager().filtersAlerts()->size(), 2u);
    // Alerts come out in list order, and the third call finds nothing left.
    EXPECT_EQ(handOut(3), (std::vector<std::string>{"a", "b", "-"}));
}

TEST_F(FiltersAlertManagerTest, FetchResults) {
    struct Case {
        const char* label;
        CannedResponse response;
        bool success;
        // No value means that the code is not compared, not that the error has none; the "not
        // found" case checks just the failure.
        std::optional<long> code;
    };
    // An object without "alerts" is a success, while valid JSON that is not an object fails with
    // code 404. Text that cannot be parsed fails with 3840.
    const std::vector<Case> cases = {
        {"object", CannedResponse::json({{"alerts", Json::array()}}), true, std::nullopt},
        {"no alerts", CannedResponse::json(Json::object()), true, std::nullopt},
        {"not JSON", CannedResponse::text("<html>", "text/html"), false, 3840},
        {"a bare number", CannedResponse::text("12", "application/json"), false, 404},
        {"not found", CannedResponse::text("", "text/plain", 404), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        service.route(StandInService::Endpoint::Storage, "GET", FilterStorage::kAlertPath,
                      c.response);
        // Stays empty until one of the handlers runs, which tells "no answer yet" from "failed".
        // The handlers write to these locals by reference, so the loop must not move on before one
        // has run.
        std::optional<bool> succeeded;
        std::optional<foundation::Error> error;
        manager().loadFiltersAlertsWithCompleteHandler(
            [&](const std::optional<Json>&) { succeeded = true; },
            [&](const foundation::Error& e) {
                succeeded = false;
                error = e;
            });
        ASSERT_TRUE(runUntil([&] { return succeeded.has_value(); }));
        EXPECT_EQ(*succeeded, c.success);
        if (c.code) {
            EXPECT_EQ(error->code, *c.code);
        }
    }
    EXPECT_EQ(service.lastRequest()->path, "/storage/lirvane-filters/filter_alert.json");
}

TEST_F(FiltersAlertManagerTest, WithoutNetworkAtFirstStartThereIsNoList) {
    foundation::Config::shared().set("storage.baseURL", service.silentURL());
    // With nothing stored and no answer from the service, the manager has no list at all, which
    // differs from an empty list. Handing out and saving must both cope with that and return
    // nothing and false.
    manager().execute();
    bool failed = false;
    manager().loadFiltersAlertsWithCompleteHandler(
        [](const std::optional<Json>&) {}, [&](const foundation::Error&) { failed = true; });
    EXPECT_TRUE(runUntil([&] { return failed; }));
    EXPECT_FALSE(manager().filtersAlerts());
    EXPECT_FALSE(manager().filtersAlertBeforeCheck());
    EXPECT_FALSE(manager().save());
}

TEST_F(FiltersAlertManagerTest, AResponseWithoutAlertsStoresAnEmptyList) {
    storage.serveAlerts({{"alerts", Json::array({alert("a")})}});
    executeExpecting(1);
    // The answer is now an object without the "alerts" key. It has to replace the earlier list of
    // one alert rather than leave it standing.
    storage.serveAlerts(Json::object());
    executeExpecting(0);
    // No fetch follows the restart, so the list comes from the file. It must be present and empty:
    // dereferencing would be invalid if the file had been missing or unreadable.
    EXPECT_TRUE(restarted().filtersAlerts()->empty());
}

TEST_F(FiltersAlertManagerTest, TheDueAlertIsChosenByVersionWindowAndWhatWasHandedOut) {
    // The bundle's version is "1.0.0", read as 1.
    EXPECT_FLOAT_EQ(FiltersAlertManager::appVersion(), 1.0f);
    // Both ends of the window and the version count as inside: an end equal to now is due, and 0.9
    // is below 1. A null start leaves the window open, but a null or unreadable end rules the
    // alert out, as does an id that is not a string. The list keeps such entries, hence ten of
    // them, and skips them when handing out.
    storage.serveAlerts(
        {{"alerts",
          Json::array(
              {alert("newer version", {{"fromVer", "1.10"}}),  // 1.1 > 1
               alert("version 0.9", {{"fromVer", 0.9}}), alert("ends now", {{"endDate", kNow}}),
               alert("starts in a second", {{"startDate", "2026-01-01 00:00:01"}}),
               alert("ended", {{"endDate", "2025-12-31 23:59:59"}}),
               alert("no start", {{"startDate", nullptr}}), alert("bad end", {{"endDate", "soon"}}),
               alert("no end", {{"endDate", nullptr}}), alert("numeric id", {{"alertId", 5}}),
               "not an alert"})}});
    executeExpecting(10);
    EXPECT_EQ(handOut(4), (std::vector<std::string>{"version 0.9", "ends now", "no start", "-"}));
    // The ids handed out are kept in the user defaults, so they outlast the manager. The fourth
    // call found nothing and added no entry.
    auto seen =
        foundation::UserDefaults::standard().arrayForKey(FiltersAlertManager::kCheckedAlertsKey);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->size(), 3u);
    // A second later "starts in a second" is due.
    advance(1);
    EXPECT_EQ(handOut(1), std::vector<std::string>{"starts in a second"});
}

TEST_F(FiltersAlertManagerTest, DecimalVersions) {
    struct Case {
        const char* bundle;
        Json from;
        bool due;
    };
    // Versions compare as decimal numbers, not part by part: "4.10" is 4.1 and therefore below
    // 4.9. An equal version is due, 5 is above 4.9 and is not, and the text "abc" does not hold an
    // alert back.
    const std::vector<Case> cases = {
        {"4.9", "4.10", true}, {"4.9", 5, false},  {"4.9", "4.9", true},
        {"", 0, true},         {"", "0.1", false}, {"7", "abc", true},
    };
    // Remembered so that the real resource folder can be put back at the end; otherwise the bundle
    // would keep reading this test's Info.json.
    const auto resources = foundation::Bundle::main().resourcePath();
    const auto folder = sandbox() / "resources";
    fs::create_directories(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bundle) + " " + c.from.dump());
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the bundle is pointed at it.
        std::ofstream(folder / "Info.json") << Json{{"CFBundleVersion", c.bundle}}.dump();
        foundation::Bundle::main().setResourcePath(folder);
        // Every case reuses the id "a". Without this, a case after one that was due would find its
        // alert already handed out.
        foundation::UserDefaults::standard().removeObjectForKey(
            FiltersAlertManager::kCheckedAlertsKey);
        storage.serveAlerts({{"alerts", Json::array({alert("a", {{"fromVer", c.from}})})}});
        // Each list has one alert, so size alone would accept the list of the previous case.
        // Comparing fromVer waits for the new one, which works because neighbouring cases use
        // different values.
        execute([&] {
            const auto& alerts = manager().filtersAlerts();
            return alerts && alerts->size() == 1 && (*alerts)[0]["fromVer"] == c.from;
        });
        EXPECT_EQ(manager().filtersAlertBeforeCheck().has_value(), c.due);
    }
    foundation::Bundle::main().setResourcePath(resources);
}

TEST_F(FiltersAlertManagerTest, MessagesFallBackToEnglish) {
    const Json messages = Json::array({Json{{"locale", "zh"}, {"title", "zh"}},
                                       Json{{"locale", "en"}, {"title", "en"}},
                                       Json{{"locale", "ja"}, {"title", "ja"}}});
    const Json a = {{"messages", messages}};
    // Sets the user's language and returns the title of the chosen message, or "-" if none was
    // chosen.
    auto titleFor = [&](const char* language) {
        foundation::Config::shared().set("languages", Json::array({language}));
        auto message = FiltersAlertManager::messageAtSelectLocaleFromAlert(a);
        return message ? foundation::json::string(*message, "title") : std::string("-");
    };
    // "zh-Hans" does not pick the "zh" message: a shared prefix is not enough, so English is used.
    EXPECT_EQ(titleFor("zh-Hans"), "en");
    EXPECT_EQ(titleFor("ja"), "ja");
    EXPECT_EQ(titleFor("fr"), "en");
    // With neither the user's language nor English on offer there is no message; another language
    // is not taken instead.
    foundation::Config::shared().set("languages", Json::array({"fr"}));
    EXPECT_FALSE(FiltersAlertManager::messageAtSelectLocaleFromAlert(
        Json{{"messages", Json::array({Json{{"locale", "de"}}})}}));
    EXPECT_FALSE(
        FiltersAlertManager::messageAtSelectLocaleFromAlert(Json{{"messages", Json::array()}}));
    EXPECT_FALSE(FiltersAlertManager::messageAtSelectLocaleFromAlert(Json::object()));
}

TEST_F(FiltersAlertManagerTest, ADamagedFileReadsAsNoListAndNullsAreNotStored) {
    const auto folder = *manager().directoryPath();
    // Written before the restart, because the new manager is the one that has to meet the broken
    // file.
    foundation::FileManager::writeToFile(std::string_view("{broken"), folder / "alerts.plist",
                                         true);
    EXPECT_FALSE(restarted().filtersAlerts());

    // The null sits in a key of its own, so the alert is otherwise ordinary: the fetch keeps it in
    // memory and just the store refuses it.
    storage.serveAlerts({{"alerts", Json::array({alert("a", {{"extra", nullptr}})})}});
    executeExpecting(1);
    EXPECT_FALSE(manager().save());  // a property list holds no null
}

TEST_F(FiltersAlertManagerTest, NoFolderNoStore) {
    // A file where the folder should be.
    foundation::FileManager::writeToFile(std::string_view("x"),
                                         foundation::Sandbox::caches() / "filters_alert", true);
    EXPECT_FALSE(manager().directoryPath());
    storage.serveAlerts({{"alerts", Json::array({alert("a")})}});
    // The fetched list is still usable in memory when it cannot be stored; it is lost with the
    // next restart.
    executeExpecting(1);
    EXPECT_FALSE(manager().save());
    EXPECT_FALSE(restarted().filtersAlerts());
}

TEST_F(FiltersAlertManagerTest, TheEditorShowsThePictureAndTheMessageInTheUsersLanguage) {
    foundation::Config::shared().set("languages", Json::array({"ja"}));
    const Json ja = {{"locale", "ja"}, {"title", "Shin"}, {"message", "Kore"}};
    const Json en = {{"locale", "en"}, {"title", "New"}, {"message", "These"}};
    // An empty title or message text differs from none: no value means that no message was chosen
    // and the picture stands alone, while "" means that a message was chosen but lacks that text.
    const struct {
        const char* name;
        Json alert;
        std::string imageURL;
        std::optional<std::string> title;
        std::optional<std::string> message;
    } cases[] = {
        {"the user's language first",
         {{"imageurl", "https://pictures.test/a.png"}, {"messages", Json::array({en, ja})}},
         "https://pictures.test/a.png",
         "Shin",
         "Kore"},
        {"English when the user's is missing",
         {{"imageurl", "https://pictures.test/b.png"}, {"messages", Json::array({en})}},
         "https://pictures.test/b.png",
         "New",
         "These"},
        {"no message in either: a picture alone",
         {{"imageurl", "https://pictures.test/c.png"},
          {"messages", Json::array({Json{{"locale", "de"}, {"title", "Neu"}}})}},
         "https://pictures.test/c.png",
         std::nullopt,
         std::nullopt},
        {"no picture, a message without its texts",
         {{"messages", Json::array({Json{{"locale", "ja"}}})}},
         "",
         "",
         ""},
        {"texts of other kinds read as text; null as none",
         {{"imageurl", nullptr},
          {"messages", Json::array({Json{{"locale", "ja"}, {"title", 7}, {"message", nullptr}}})}},
         "",
         "7",
         ""},
        {"an empty alert", Json::object(), "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = FiltersAlertManager::filterAlertFrom(c.alert);
        EXPECT_EQ(shown.imageURL, c.imageURL);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.message, c.message);
    }
}

TEST_F(FiltersAlertManagerTest, TheDueAlertReachesTheEditorOnce) {
    foundation::Config::shared().set("languages", Json::array({"en"}));
    storage.serveAlerts(
        {{"alerts", Json::array({alert("a", {{"imageurl", "https://pictures.test/a.png"}})})}});
    executeExpecting(1);
    // This goes through the same bookkeeping as filtersAlertBeforeCheck, so asking already counts
    // as showing and the result must be kept.
    const auto due = manager().dueFilterAlert();
    ASSERT_TRUE(due);
    EXPECT_EQ(due->imageURL, "https://pictures.test/a.png");
    EXPECT_EQ(due->title, "T");
    EXPECT_EQ(due->message, "M");
    EXPECT_FALSE(manager().dueFilterAlert()) << "handed out already";
}

}  // namespace
