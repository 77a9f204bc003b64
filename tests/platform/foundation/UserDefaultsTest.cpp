#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyListTags.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

using namespace foundation;

namespace {

class UserDefaultsTest : public testsupport::Fixture {
  protected:
    UserDefaults& defaults() { return UserDefaults::standard(); }
    // The document on disk, parsed.
    Json document() {
        auto bytes = FileManager::contentsAtPath(defaults().path());
        if (!bytes)
            return nullptr;
        auto parsed = json::parse(std::string(bytes->begin(), bytes->end()));
        return parsed ? *parsed : Json("<not json>");
    }
    // The document's file, which every rewrite replaces; 0 when there is none.
    ino_t inode() {
        struct stat info {};
        return ::stat(defaults().path().c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    }
};

TEST_F(UserDefaultsTest, AbsentKeysGiveTheEmptyAnswers) {
    auto& d = defaults();
    EXPECT_FALSE(d.objectForKey("none"));
    EXPECT_FALSE(d.boolForKey("none"));
    EXPECT_EQ(d.integerForKey("none"), 0);
    EXPECT_EQ(d.doubleForKey("none"), 0.0);
    EXPECT_EQ(d.floatForKey("none"), 0.0f);
    EXPECT_FALSE(d.stringForKey("none"));
    EXPECT_FALSE(d.arrayForKey("none"));
    EXPECT_FALSE(d.dictionaryForKey("none"));
    EXPECT_FALSE(d.dataForKey("none"));
    EXPECT_FALSE(d.dateForKey("none"));
    EXPECT_TRUE(d.synchronize());
}

TEST_F(UserDefaultsTest, ReadingsConvertLeniently) {
    struct Case {
        Json value;
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    const std::vector<Case> cases = {
        {"NO", false, 0, 0, "NO"},
        {"YES", true, 0, 0, "YES"},
        {"true", true, 0, 0, "true"},
        {"0", false, 0, 0, "0"},
        {"007", true, 7, 7, "007"},
        {" 12abc", true, 12, 12, " 12abc"},
        {"-3.75", true, -3, -3.75, "-3.75"},
        {"", false, 0, 0, ""},
        {true, true, 1, 1, "1"},
        {false, false, 0, 0, "0"},
        {42, true, 42, 42, "42"},
        {0, false, 0, 0, "0"},
        {2.5, true, 2, 2.5, "2.5"},
        {Json::array({1}), false, 0, 0, std::nullopt},
        {Json{{"a", 1}}, false, 0, 0, std::nullopt},
        {UserDefaults::dateValue(5), false, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        defaults().setObject(c.value, "k");
        EXPECT_EQ(defaults().boolForKey("k"), c.asBool);
        EXPECT_EQ(defaults().integerForKey("k"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey("k"), c.asDouble);
        EXPECT_EQ(defaults().stringForKey("k"), c.asString);
    }
}

TEST_F(UserDefaultsTest, RegisteredDefaultsCountAsPresentButAreNeverWritten) {
    defaults().registerDefaults(
        {{"is_explanation", "NO"},
         {"release_num", 1},
         {"KEY_SHOW_FIRST_SCREEN_ALERT", true},
         {"wallpapers", UserDefaults::dataValue(std::vector<std::uint8_t>{1, 2})}});
    EXPECT_EQ(defaults().objectForKey("is_explanation"), Json("NO"));
    EXPECT_FALSE(defaults().boolForKey("is_explanation"));
    EXPECT_EQ(defaults().integerForKey("release_num"), 1);
    EXPECT_TRUE(defaults().boolForKey("KEY_SHOW_FIRST_SCREEN_ALERT"));
    EXPECT_EQ(defaults().dataForKey("wallpapers"), (std::vector<std::uint8_t>{1, 2}));

    // A stored value hides the registered one; removing it shows the registered one again.
    defaults().setInteger(5, "release_num");
    EXPECT_EQ(defaults().integerForKey("release_num"), 5);
    defaults().removeObjectForKey("release_num");
    EXPECT_EQ(defaults().integerForKey("release_num"), 1);

    ASSERT_TRUE(defaults().synchronize());
    EXPECT_EQ(document(), Json::object());
    EXPECT_EQ(defaults().persistentValues(), Json::object());

    // Registration lasts for the process only.
    UserDefaults::resetStandard();
    EXPECT_FALSE(defaults().objectForKey("is_explanation"));
}

TEST_F(UserDefaultsTest, SettingNullRemovesAndNullsInsideAreDropped) {
    defaults().setObject("x", "a");
    defaults().setObject(Json(nullptr), "a");
    EXPECT_FALSE(defaults().objectForKey("a"));
    defaults().setObject(nullptr, "a");  // removing an absent key is harmless

    defaults().setObject(Json{{"name", "n"}, {"gone", nullptr}, {"list", {1, nullptr, 2}}}, "d");
    EXPECT_EQ(defaults().dictionaryForKey("d"), (Json{{"name", "n"}, {"list", {1, 2}}}));
    EXPECT_FALSE(defaults().arrayForKey("d"));
}

TEST_F(UserDefaultsTest, KindsSurviveARestartAndStayApartOnDisk) {
    const std::vector<std::uint8_t> blob = {0, 1, 254, 255, 10};
    const Json log = Json::array({{{"event", "launch"}, {"time", 3}}, {{"event", "share"}}});
    defaults().setBool(true, "bool");
    defaults().setInteger(-9000000000LL, "int64");
    defaults().setFloat(0.1f, "float");
    defaults().setDouble(1.0 / 3.0, "double");
    defaults().setObject("text", "string");
    defaults().setObject(log, "LIRVANE_USER_LOG");
    defaults().setObject(Json{{"k", "v"}}, "dict");
    defaults().setData(blob, "data");
    defaults().setDate(1767225600.5, "lastStartDate");

    // The document holds data and dates tagged, not as bare text or numbers.
    const Json onDisk = document();
    EXPECT_EQ(onDisk["data"], plist::dataValue(blob));
    EXPECT_EQ(onDisk["lastStartDate"], Json({{"$date", 1767225600.5}}));

    UserDefaults::resetStandard();
    auto& d = defaults();
    EXPECT_TRUE(d.boolForKey("bool"));
    EXPECT_EQ(d.integerForKey("int64"), -9000000000LL);
    EXPECT_EQ(d.floatForKey("float"), 0.1f);
    EXPECT_EQ(d.doubleForKey("double"), 1.0 / 3.0);
    EXPECT_EQ(d.stringForKey("string"), "text");
    EXPECT_EQ(d.arrayForKey("LIRVANE_USER_LOG"), log);
    EXPECT_EQ(d.dictionaryForKey("dict"), (Json{{"k", "v"}}));
    EXPECT_EQ(d.dataForKey("data"), blob);
    EXPECT_EQ(d.dateForKey("lastStartDate"), 1767225600.5);
    // Data and dates are neither dictionaries nor the other kind.
    EXPECT_FALSE(d.dictionaryForKey("data"));
    EXPECT_FALSE(d.dateForKey("data"));
    EXPECT_FALSE(d.dataForKey("lastStartDate"));
    EXPECT_FALSE(d.dataForKey("string"));
    EXPECT_EQ(d.objectForKey("data"), plist::dataValue(blob));
}

TEST_F(UserDefaultsTest, DocumentIsReplacedWholeAndDamageIsSurvived) {
    defaults().setObject(Json("one"), "a");
    EXPECT_EQ(document(), (Json{{"a", "one"}}));
    EXPECT_EQ(std::filesystem::status(defaults().path()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The atomic rewrite leaves no temporary file next to the document.
    auto entries = FileManager::contentsOfDirectoryAtPath(Sandbox::preferences());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 1u);

    ASSERT_TRUE(
        FileManager::writeToFile(std::string_view("{\"a\": \"tw"), defaults().path(), false));
    UserDefaults::resetStandard();
    EXPECT_FALSE(defaults().objectForKey("a"));
    defaults().setObject(Json("two"), "b");
    EXPECT_EQ(document(), (Json{{"b", "two"}}));
}

// A set that leaves the document as it is rewrites nothing, and a synchronize after one flushes
// the document in place; a document that was removed, replaced or changed meanwhile is written
// again, and so is a value of another kind with the same reading (1 and 1.0).
TEST_F(UserDefaultsTest, UnchangedDocumentsAreNotRewritten) {
    auto& d = defaults();
    d.setInteger(1, "n");
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    d.setInteger(1, "n");
    d.removeObjectForKey("absent");
    EXPECT_TRUE(d.synchronize());
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(inode(), first) << "nothing changed: the same file";

    d.setDouble(1.0, "n");
    EXPECT_NE(inode(), first) << "1.0 is written as another value than 1";
    EXPECT_TRUE(document()["n"].is_number_float());

    std::filesystem::remove(d.path());
    d.setDouble(1.0, "n");
    EXPECT_EQ(document(), (Json{{"n", 1.0}})) << "a removed document is written again";

    ASSERT_TRUE(FileManager::writeToFile(std::string_view("{}"), d.path(), true));
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(document(), (Json{{"n", 1.0}})) << "a document changed by another is replaced";
}

// A batch's values reach the document together when the outermost batch ends, or when it
// throws; a value another thread sets meanwhile is written at once, with what the batch set.
TEST_F(UserDefaultsTest, ABatchWritesItsValuesOnceWhenItEnds) {
    auto& d = defaults();
    d.setInteger(1, "before");
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));

    d.performBatch([&] {
        d.setInteger(2, "a");
        d.performBatch([&] { d.setBool(true, "b"); });
        EXPECT_EQ(document(), (Json{{"before", 1}})) << "the inner batch writes nothing";
        d.setObject("three", "c");
        EXPECT_EQ(d.integerForKey("a"), 2) << "the values read as set before they are written";
        EXPECT_EQ(inode(), first);
    });
    EXPECT_EQ(document(), (Json{{"before", 1}, {"a", 2}, {"b", true}, {"c", "three"}}));
    EXPECT_NE(inode(), first);

    // Setting what is stored already writes nothing, batch or not.
    const ino_t second = inode();
    d.performBatch([&] { d.setInteger(2, "a"); });
    EXPECT_EQ(inode(), second);

    EXPECT_THROW(d.performBatch([&] {
        d.setInteger(4, "d");
        throw std::runtime_error("stopped");
    }),
                 std::runtime_error);
    EXPECT_EQ(document()["d"], Json(4)) << "what was set before the throw is kept";

    d.performBatch([&] {
        d.setInteger(5, "e");
        std::thread([&] { d.setInteger(6, "f"); }).join();
        EXPECT_EQ(document()["f"], Json(6)) << "another thread's value is written at once";
        EXPECT_EQ(document()["e"], Json(5));
    });
    UserDefaults reread(d.path());
    EXPECT_EQ(reread.integerForKey("e"), 5);
    EXPECT_EQ(reread.integerForKey("f"), 6);
}

TEST_F(UserDefaultsTest, SynchronizeReportsFailure) {
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("x"), sandbox() / "file", false));
    UserDefaults broken(sandbox() / "file" / "prefs.json");
    broken.setObject(Json(1), "kept in memory");
    EXPECT_EQ(broken.integerForKey("kept in memory"), 1);
    EXPECT_FALSE(broken.synchronize());
}

TEST_F(UserDefaultsTest, ConcurrentWritersLeaveAConsistentDocument) {
    constexpr int kThreads = 6;
    constexpr int kWrites = 30;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            auto& d = UserDefaults::standard();
            for (int i = 0; i < kWrites; ++i) {
                d.setInteger(i, "count." + std::to_string(t));
                d.setObject(Json::array({t, i}), "last");
                (void)d.integerForKey("count." + std::to_string((t + 1) % kThreads));
            }
            d.synchronize();
        });
    }
    for (auto& thread : threads)
        thread.join();

    const Json onDisk = document();
    ASSERT_TRUE(onDisk.is_object());
    EXPECT_EQ(onDisk, defaults().persistentValues());
    UserDefaults::resetStandard();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(defaults().integerForKey("count." + std::to_string(t)), kWrites - 1);
    }
    EXPECT_EQ(defaults().arrayForKey("last")->size(), 2u);
}

TEST(PropertyListTagsTest, Base64RoundTripsAndRejectsMalformedText) {
    for (std::size_t size = 0; size < 8; ++size) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i * 97 + 3));
        EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes) << size;
    }
    EXPECT_EQ(Base64::encode(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
    for (const char* bad : {"TWE", "TW=E", "T*E=", "====", "TWE=TWE="}) {
        EXPECT_FALSE(Base64::decode(bad)) << bad;
    }
    EXPECT_FALSE(plist::dataFromValue(Json{{"$data", "TWE="}, {"other", 1}}));
    EXPECT_FALSE(plist::dateFromValue(Json{{"$date", "soon"}}));
}

}  // namespace

namespace {

TEST_F(UserDefaultsTest, AValueTooDeepToReadBackIsRefusedAndTheRestSurvives) {
    defaults().setObject(Json("kept"), "other");
    defaults().setObject(Json("before"), "settings");
    // Inside the document this sits one level deeper, beyond what the reader accepts.
    auto deep =
        json::parse(std::string(json::kMaximumDepth, '[') + std::string(json::kMaximumDepth, ']'));
    ASSERT_TRUE(deep);
    defaults().setObject(*deep, "settings");
    EXPECT_EQ(defaults().objectForKey("settings"), Json("before"));
    ASSERT_TRUE(defaults().synchronize());

    UserDefaults::resetStandard();
    EXPECT_EQ(defaults().objectForKey("other"), Json("kept"));
    EXPECT_EQ(defaults().objectForKey("settings"), Json("before"));

    // A document nested 10,000 deep on disk (20 KB) reads as damaged: the store starts
    // empty instead of copying it until the stack runs out.
    ASSERT_TRUE(FileManager::writeToFile(
        "{\"a\":" + std::string(10000, '[') + std::string(10000, ']') + "}", defaults().path(),
        false));
    UserDefaults::resetStandard();
    EXPECT_FALSE(defaults().objectForKey("a"));
    defaults().setObject(Json("before"), "settings");
    defaults().setObject(Json("kept"), "other");

    // One level less fits, and reads back.
    auto fits = json::parse(std::string(json::kMaximumDepth - 1, '[') +
                            std::string(json::kMaximumDepth - 1, ']'));
    ASSERT_TRUE(fits);
    defaults().setObject(*fits, "settings");
    UserDefaults::resetStandard();
    EXPECT_EQ(defaults().objectForKey("settings"), *fits);
    EXPECT_EQ(defaults().objectForKey("other"), Json("kept"));
}

}  // namespace
