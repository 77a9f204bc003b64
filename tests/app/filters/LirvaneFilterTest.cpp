/*
 * Checks how a JSON list entry turns into a LirvaneFilter, how that object comes through an
 * archive, and how it manages its folder on disk. Most fields are optional, so the tests keep
 * apart a value that is absent and one that is false or zero. fullEntry() feeds both the reading
 * test and the archive test, which means that a change to its values has to be followed in both.
 * The folder test works on real directories, and its steps depend on each other: the version can
 * change only once there is a folder to delete.
 */
#include <gtest/gtest.h>

#include "app/filters/LirvaneFilter.h"
#include "app/filters/LirvaneFilterRecipe.h"
#include "app/filters/LirvaneFilterThumbnail.h"
#include "platform/foundation/KeyedArchive.h"
#include "support/TestFixture.h"

namespace {

class LirvaneFilterTest : public testsupport::Fixture {};

// Besides valid values the entry holds a few of the wrong type: a number among the file names and
// a string among the recipes. The shop user id is text although it is read as a number, and "on"
// is false to show that the reader ignores it.
Json fullEntry() {
    return Json::parse(R"({
        "identifier": 12, "name": "Sepia", "download": 1, "fileURL": "https://h/p.zip",
        "fileMd5": "0123456789abcdef0123456789abcdef", "version": 3, "newFlg": 1,
        "incentiveFlg": 1, "incentiveIdentifier": 10001, "rewardFilterShopUserId": "77",
        "directoryName": "sepia", "staticFilter": "Xross1", "keyStr": "sepia",
        "thumbnails": {"URL": "https://h/t.zip", "fileNames": ["a.png", 5, "b.png"]},
        "recipes": [
            {"face": 1, "recipe": [{"type": "Brightness", "params": {"brightness": 5}}],
             "staticBlur": "soft"},
            "not a recipe",
            {"recipe": []}
        ],
        "new": true, "addLeft": 1, "on": false
    })");
}

TEST_F(LirvaneFilterTest, ReadsEveryKeyOfAListEntry) {
    auto filter = LirvaneFilter::initWithDictionary(fullEntry());
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->identifier(), 12);
    EXPECT_EQ(filter->displayName(), "Sepia");
    // The getter returns an optional, so comparing with true also fails when the value is absent.
    // A bare truth test would pass for a stored false.
    EXPECT_EQ(filter->download(), true);
    EXPECT_EQ(filter->fileURL(), "https://h/p.zip");
    EXPECT_EQ(filter->fileMd5(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(filter->filterVersion(), 3);
    EXPECT_EQ(filter->newsFlag(), 1);
    EXPECT_EQ(filter->incentiveFlg(), true);
    EXPECT_EQ(filter->incentiveIdentifier(), 10001);
    EXPECT_EQ(filter->rewardFilterShopUserId(), 77);
    EXPECT_EQ(filter->directoryName(), "sepia");
    EXPECT_EQ(filter->staticFilter(), "Xross1");
    EXPECT_EQ(filter->keyStr(), "sepia");
    ASSERT_TRUE(filter->thumbnail());
    EXPECT_EQ(filter->thumbnail()->fileURL(), "https://h/t.zip");
    // The 5 between the two names is dropped without rejecting the rest of the list.
    EXPECT_EQ(filter->thumbnail()->fileNames(), (std::vector<std::string>{"a.png", "b.png"}));
    // Entries that are not objects are left out; the rest keep the list's order.
    ASSERT_EQ(filter->recipes().size(), 2u);
    EXPECT_EQ(filter->recipes()[0]->face(), true);
    EXPECT_EQ(filter->recipes()[0]->staticBlur(), "soft");
    EXPECT_EQ(filter->recipes()[0]->recipe()->size(), 1u);
    // A variant without the key reports no value, which is not the same as face being false.
    EXPECT_EQ(filter->recipes()[1]->face(), std::nullopt);
    EXPECT_TRUE(filter->newFlag());
    EXPECT_TRUE(filter->addLeft());
    EXPECT_TRUE(filter->on());  // "on" is never read
}

TEST_F(LirvaneFilterTest, AbsentNullAndMistypedKeys) {
    auto plain = LirvaneFilter::initWithDictionary(Json::object());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->recipes().empty());
    EXPECT_FALSE(plain->thumbnail());
    EXPECT_FALSE(plain->identifier());
    // newFlag and on are plain booleans with defaults, false and true, so an empty entry yields a
    // filter that is switched on.
    EXPECT_FALSE(plain->newFlag());
    EXPECT_TRUE(plain->on());

    // A null value, or an array where text is expected, reads like a missing key and does not make
    // the whole entry fail.
    auto nulls = LirvaneFilter::initWithDictionary(Json::parse(
        R"({"identifier": null, "name": null, "thumbnails": null, "recipes": null,
            "rewardFilterShopUserId": null, "directoryName": ["x"]})"));
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->identifier());
    EXPECT_FALSE(nulls->displayName());
    EXPECT_FALSE(nulls->thumbnail());
    EXPECT_FALSE(nulls->rewardFilterShopUserId());
    EXPECT_FALSE(nulls->directoryName());

    // Only a JSON object can become a filter; an array or a string gives a null result.
    EXPECT_FALSE(LirvaneFilter::initWithDictionary(Json::array()));
    EXPECT_FALSE(LirvaneFilter::initWithDictionary(Json("x")));
}

TEST_F(LirvaneFilterTest, ShopUserIdReadsNumbersAndNumericText) {
    struct Case {
        const char* json;
        std::optional<double> expected;
    };
    // Text is read up to the first character that does not fit, so "12abc" gives 12, and text with
    // no leading number gives 0. No value at all is kept for the wrong JSON types: a boolean, an
    // array or null.
    const Case cases[] = {
        {"123", 123}, {"\"123\"", 123},       {"\"12abc\"", 12},     {"\"abc\"", 0},
        {"4.5", 4.5}, {"true", std::nullopt}, {"[1]", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        // Puts the JSON text into the failure message, since every case shares the same assertion
        // line.
        SCOPED_TRACE(c.json);
        Json entry = Json::object();
        entry["rewardFilterShopUserId"] = Json::parse(c.json);
        EXPECT_EQ(LirvaneFilter::initWithDictionary(entry)->rewardFilterShopUserId(), c.expected);
    }
}

TEST_F(LirvaneFilterTest, ArchiveKeepsEveryFieldAndLeavesAbsentOnesOut) {
    auto filter = LirvaneFilter::initWithDictionary(fullEntry());
    // The default is true, so only a false that comes back proves that the field was stored and
    // read.
    filter->setOn(false);
    auto data = foundation::KeyedArchiver::archivedDataWithRootObject(filter);

    // The stored keys: "self." and the field name; absent objects are not written.
    const Json document = Json::from_cbor(data);
    std::set<std::string> keys;
    // The archive is a flat list of objects, in which recipes and the thumbnail have entries of
    // their own. Filtering by class keeps their keys out of the set.
    for (const Json& object : document["$objects"]) {
        if (object["$class"] == "LirvaneFilter") {
            for (const auto& [key, value] : object["$fields"].items())
                keys.insert(key);
        }
    }
    const std::set<std::string> expected = {"self.identifier",
                                            "self.displayName",
                                            "self.download",
                                            "self.fileURL",
                                            "self.fileMd5",
                                            "self.filterVersion",
                                            "self.newsFlag",
                                            "self.incentiveFlg",
                                            "self.incentiveIdentifier",
                                            "self.rewardFilterShopUserId",
                                            "self.directoryName",
                                            "self.recipes",
                                            "self.staticFilter",
                                            "self.keyStr",
                                            "self.thumbnail",
                                            "self.newFlag",
                                            "self.addLeft",
                                            "self.on"};
    // Whole sets are compared, so an added, missing or renamed key fails here. A new archived
    // field needs its name in the list above.
    EXPECT_EQ(keys, expected);

    auto back =
        foundation::KeyedUnarchiver::unarchiveObjectWithData(data)->objectAs<LirvaneFilter>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identifier(), 12);
    EXPECT_EQ(back->displayName(), "Sepia");
    EXPECT_EQ(back->download(), true);
    EXPECT_EQ(back->filterVersion(), 3);
    EXPECT_EQ(back->incentiveIdentifier(), 10001);
    EXPECT_EQ(back->rewardFilterShopUserId(), 77);
    EXPECT_EQ(back->directoryName(), "sepia");
    EXPECT_EQ(back->thumbnail()->fileNames(), filter->thumbnail()->fileNames());
    ASSERT_EQ(back->recipes().size(), 2u);
    EXPECT_EQ(back->recipes()[0]->recipe(), filter->recipes()[0]->recipe());
    EXPECT_EQ(back->recipes()[0]->staticBlur(), "soft");
    EXPECT_TRUE(back->newFlag());
    EXPECT_TRUE(back->addLeft());
    EXPECT_FALSE(back->on());

    // With a single field set, the others must come back absent rather than as zero or empty text.
    auto sparse = LirvaneFilter::initWithDictionary(Json{{"identifier", 1}});
    auto sparseBack = foundation::KeyedUnarchiver::unarchiveObjectWithData(
                          foundation::KeyedArchiver::archivedDataWithRootObject(sparse))
                          ->objectAs<LirvaneFilter>();
    EXPECT_FALSE(sparseBack->displayName());
    EXPECT_FALSE(sparseBack->download());
    EXPECT_FALSE(sparseBack->thumbnail());
    EXPECT_FALSE(sparseBack->filterVersion());
    EXPECT_TRUE(sparseBack->on());
}

TEST_F(LirvaneFilterTest, FolderHelpers) {
    auto filter = LirvaneFilter::initWithDictionary(
        Json{{"directoryName", "sepia"}, {"download", 1}, {"version", 2}});
    ASSERT_TRUE(filter->directoryPath());
    EXPECT_EQ(filter->directoryPath()->filename(), "sepia");
    EXPECT_EQ(filter->filePathWithName("a.png")->filename(), "a.png");
    // A name that climbs out of the filter's folder gets no path.
    EXPECT_FALSE(filter->filePathWithName("../a.png"));
    // The filter already has version 2, so nothing changes and the result is false.
    EXPECT_FALSE(filter->setAndCheckFilterVersion(2));
    // Nothing downloaded yet: the folder cannot be deleted, so the version stays.
    EXPECT_FALSE(filter->setAndCheckFilterVersion(3));
    // With the folder in place the delete can succeed. Moving from 2 to 3 then removes the folder,
    // stores the new version and returns true.
    std::filesystem::create_directories(*filter->directoryPath());
    EXPECT_TRUE(filter->setAndCheckFilterVersion(3));
    EXPECT_EQ(filter->filterVersion(), 3);
    EXPECT_FALSE(std::filesystem::exists(*filter->directoryPath()));

    // A directory name has to be one plain path component. With ".." the path would land on the
    // folder above, so no path is formed and the delete reports false.
    for (const char* unsafe : {"", "..", "a/b"}) {
        filter->setDirectoryName(std::string(unsafe));
        EXPECT_FALSE(filter->directoryPath()) << unsafe;
        EXPECT_FALSE(filter->deleteFileDirectory());
    }
    // The refused deletes must not have touched the folders higher up.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(sandbox()) / "Library/Caches"));
}

}  // namespace
