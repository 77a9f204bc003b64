/*
 * Checks stored preferences through a shared manager and the helpers under it: typed reads and
 * writes, registered defaults, archived arrays, images and number conversion in dictionaries.
 * Where a value must have reached the disk, a second store is opened on the same path and read, so
 * a value held only in the manager's memory would not pass. The dictionary helper tests at the end
 * need no store and run without the fixture.
 */
#include <gtest/gtest.h>

#include "app/support/NSDictionary+Helper.h"
#include "app/support/NSUserDefaults+Helper.h"
#include "app/support/UserDefaultManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "support/TestFixture.h"

namespace {

// A small model object for the archive test. Both coder methods must use the same key, "text"; if
// it is absent, decoding gives an empty string.
class Note : public foundation::Coding {
  public:
    std::string text;
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override {
        coder.encodeObject(text, "text");
    }
    void initWithCoder(foundation::KeyedUnarchiver& coder) override {
        text = coder.decodeString("text").value_or("");
    }
};

class UserDefaultManagerTest : public testsupport::Fixture {
  protected:
    // Each call returns the same shared manager, so the tests work on one object and not on a
    // copy.
    UserDefaultManager& manager() { return UserDefaultManager::sharedManager(); }
};

// Numbers and flags read as zero and false, so those getters cannot tell an absent key from a
// stored zero. The object, array and dictionary getters return an empty optional instead.
TEST_F(UserDefaultManagerTest, AbsentKeysReadAsNoZeroAndNothing) {
    EXPECT_FALSE(manager().getBoolValueForKey("never"));
    EXPECT_EQ(manager().getIntegerValueForKey("never"), 0);
    EXPECT_FALSE(manager().getObjectForKey("never"));
    EXPECT_FALSE(manager().getArrayForKey("never"));
    EXPECT_FALSE(manager().getDictionaryForKey("never"));
}

TEST_F(UserDefaultManagerTest, RegisteredDefaultsCountAsPresent) {
    // The callback fills a dictionary of defaults. The getters then see its values, but they stay
    // apart from the persistent ones.
    Helper::setDefault([](Json& defaults) {
        defaults["flag"] = true;
        Helper::setInteger(defaults, 7, "count");
    });
    EXPECT_TRUE(manager().getBoolValueForKey("flag"));
    EXPECT_EQ(manager().getIntegerValueForKey("count"), 7);
    // Registered values are never written to the document.
    EXPECT_FALSE(manager().ud().persistentValues().contains("flag"));
}

TEST_F(UserDefaultManagerTest, WritesAreOnDiskWhenTheSetterReturns) {
    manager().setBoolValue(true, "b");
    manager().setIntegerValue(-42, "i");
    manager().setObjectValue("text", "o");
    // Opening a new store on the same path, with no explicit flush in between, is what shows that
    // each setter has already written its value.
    foundation::UserDefaults fresh(manager().ud().path());
    EXPECT_TRUE(fresh.boolForKey("b"));
    EXPECT_EQ(fresh.integerForKey("i"), -42);
    EXPECT_EQ(fresh.stringForKey("o"), "text");
}

TEST_F(UserDefaultManagerTest, NullObjectRemovesTheKey) {
    manager().setObjectValue(5, "k");
    // This assertion makes sure there is something to remove; without it the next check could pass
    // on a key that was never stored.
    ASSERT_TRUE(manager().getObjectForKey("k"));
    manager().setObjectValue(Json(), "k");
    EXPECT_FALSE(manager().getObjectForKey("k"));
    manager().setObjectValue(5, "k");
    manager().removeObjectForKey("k");
    EXPECT_FALSE(manager().getObjectForKey("k"));
}

TEST_F(UserDefaultManagerTest, DictionaryNullsAreStoredAsEmptyText) {
    // The null under "a" is stored as empty text and its key stays, while the other values pass
    // through unchanged.
    manager().setDictionaryValue(Json{{"a", nullptr}, {"b", 1}, {"c", Json{{"inner", 2}}}}, "d");
    auto stored = manager().getDictionaryForKey("d");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["a"], "");
    EXPECT_EQ((*stored)["b"], 1);
    // A value of another type under the key reads as no dictionary at all, not as an empty one.
    manager().setObjectValue("not a dictionary", "s");
    EXPECT_FALSE(manager().getDictionaryForKey("s"));
}

TEST_F(UserDefaultManagerTest, ArraysRoundTripThroughKeyedArchivesWithModelObjects) {
    // The class is registered under a name so that the archive can build a Note again when the
    // array is read back.
    foundation::Coding::registerClass<Note>("UserDefaultManagerTestNote");
    auto note = std::make_shared<Note>();
    note->text = "hello";
    foundation::ArchiveValue::Array array{foundation::ArchiveValue("a"),
                                          foundation::ArchiveValue::int64(3),
                                          foundation::ArchiveValue(note)};
    manager().setArrayValue(array, "list");
    auto back = manager().getArrayForKey("list");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[0], foundation::ArchiveValue("a"));
    EXPECT_EQ((*back)[1], foundation::ArchiveValue::int64(3));
    // The cast is asserted first because the next line dereferences its result.
    ASSERT_TRUE((*back)[2].objectAs<Note>());
    EXPECT_EQ((*back)[2].objectAs<Note>()->text, "hello");
    // The plain reading gives the archive's data, not an array.
    auto object = manager().getObjectForKey("list");
    ASSERT_TRUE(object);
    // The same key can be read in two ways: as raw data it gives the archive's bytes, and only
    // getArrayForKey turns them back into an array.
    EXPECT_TRUE(manager().ud().dataForKey("list"));
    EXPECT_FALSE(object->is_array());
}

TEST_F(UserDefaultManagerTest, DataThatIsNotAnArchiveReadsAsNothing) {
    std::vector<std::uint8_t> junk{1, 2, 3, 4};
    // The bytes are put straight into the store, past setArrayValue, so the array getter meets
    // data that it cannot unarchive and must return nothing.
    manager().ud().setData(junk, "list");
    EXPECT_FALSE(manager().getArrayForKey("list"));
}

TEST_F(UserDefaultManagerTest, SynchronizeBlockRunsAndFlushes) {
    bool ran = false;
    // The block receives the store itself, and its changes must be on disk once synchronize
    // returns, which the second store confirms.
    Helper::synchronize([&](foundation::UserDefaults& store) {
        ran = true;
        store.setInteger(3, "x");
    });
    EXPECT_TRUE(ran);
    foundation::UserDefaults fresh(manager().ud().path());
    EXPECT_EQ(fresh.integerForKey("x"), 3);
}

TEST_F(UserDefaultManagerTest, ImagesRoundTripAtScaleOne) {
    // The scale of 2.0 is not kept: the image comes back 3 by 2 with scale 1.0, so a caller who
    // needs the scale has to hold it elsewhere.
    graphics::Image image(3, 2, 2.0);
    auto& store = foundation::UserDefaults::standard();
    Helper::setImage(store, image, "img");
    auto back = Helper::imageForKey(store, "img");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->scale(), 1.0);
    EXPECT_FALSE(Helper::imageForKey(store, "absent"));
    // Text under the key is present but is no image, so it reads as nothing, just like the absent
    // key.
    store.setObject("text", "notimage");
    EXPECT_FALSE(Helper::imageForKey(store, "notimage"));
}

TEST(DictionaryHelperTest, TypedNumbersRoundTripAndAbsentKeysReadZero) {
    Json d = Json::object();
    Helper::setInteger(d, -5, "i");
    Helper::setFloat(d, 1.5f, "f");
    // 1.5 and 2.25 have exact binary forms, so plain equality is enough here.
    Helper::setDouble(d, 2.25, "d");
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing it through a double
    // would give 9007199254740992 and fail the check below.
    Helper::setLongLong(d, 9007199254740993LL, "ll");
    Helper::setBool(d, true, "b");
    EXPECT_EQ(Helper::integerForKey(d, "i"), -5);
    EXPECT_EQ(Helper::floatForKey(d, "f"), 1.5f);
    EXPECT_EQ(Helper::doubleForKey(d, "d"), 2.25);
    EXPECT_EQ(Helper::longlongForKey(d, "ll"), 9007199254740993LL);
    EXPECT_TRUE(Helper::boolForKey(d, "b"));
    EXPECT_EQ(Helper::integerForKey(d, "missing"), 0);
    EXPECT_EQ(Helper::doubleForKey(d, "missing"), 0.0);
    EXPECT_FALSE(Helper::boolForKey(d, "missing"));
}

TEST(DictionaryHelperTest, TextValuesAreParsedAsNumbers) {
    // Text is converted on reading: "12" gives 12 and "2.5" gives 2.5. For flags the word itself
    // decides, so "no" is false although the text is not empty.
    Json d{{"i", "12"}, {"f", "2.5"}, {"b", "YES"}, {"n", "no"}};
    EXPECT_EQ(Helper::integerForKey(d, "i"), 12);
    EXPECT_EQ(Helper::floatForKey(d, "f"), 2.5f);
    EXPECT_TRUE(Helper::boolForKey(d, "b"));
    EXPECT_FALSE(Helper::boolForKey(d, "n"));
}

TEST(DictionaryHelperTest, RemoveNullObjectKeepsEveryKey) {
    // Despite the name, no entry is removed: the null under "a" becomes empty text, so the result
    // has as many keys as the input.
    Json cleaned =
        UserDefaultManager::removeNullObjectFromDictionary(Json{{"a", nullptr}, {"b", "x"}});
    EXPECT_EQ(cleaned, (Json{{"a", ""}, {"b", "x"}}));
}

}  // namespace
