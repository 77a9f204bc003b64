/*
 * Puts models and plain values through KeyedArchiver and KeyedUnarchiver and checks what comes
 * back: kinds, shared objects, cycles, defaults and errors. The sample models write fields under
 * keys in encodeWithCoder and look for the same keys in initWithCoder. The reader creates models
 * by class name, so a class has to be registered before its archive can be read. Later cases feed
 * the reader cut, altered and hand-built bytes, and check that the writer refuses nesting beyond
 * what the reader takes.
 */
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

using namespace foundation;
using Bytes = std::vector<std::uint8_t>;
using Kind = ArchiveValue::Kind;

namespace {

// A model that refers to no other, so posts and comments can share one instance. Its identifier
// needs 64 bits, as a test value of nine billion shows.
struct SampleUser : Coding {
    std::optional<std::string> name;
    std::int64_t identifier = 0;
    bool following = false;
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(name, "name");
        coder.encodeInt64(identifier, "identifier");
        coder.encodeBool(following, "following");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        // Fields are found by key and not by position, so the keys must match those in
        // encodeWithCoder, while the order is free.
        name = coder.decodeString("name");
        identifier = coder.decodeInt64("identifier");
        following = coder.decodeBool("following");
    }
};

struct SampleComment : Coding {
    std::shared_ptr<SampleUser> user;
    std::string text;
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(user, "user");
        coder.encodeObject(text, "text");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        user = coder.decodeObjectOfClass<SampleUser>("user");
        // The field cannot be empty in the optional sense, so a missing text is turned into an
        // empty one.
        text = coder.decodeString("text").value_or("");
    }
};

// Covers what the plainer models leave out: a list of models, dates, a key that may be missing, a
// class version and a reference to itself.
struct SamplePost : Coding {
    std::shared_ptr<SampleUser> user;
    std::vector<std::shared_ptr<SampleComment>> comments;
    bool liked = false;
    double created = 0;
    std::optional<double> endDateOrNil;
    // Weak, because a shared pointer to its own object would keep the post's count above zero for
    // good.
    std::weak_ptr<SamplePost> self;  // a reference back to itself: archives end cycles
    // Stays at -1 unless initWithCoder finds a version for the class in the archive, so a 3 can
    // only have come from reading.
    int versionSeen = -1;
    int classVersionForCoder() const override { return 3; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(user, "user");
        coder.encodeObject(comments, "comments");
        coder.encodeBool(liked, "liked");
        coder.encodeObject(ArchiveValue::date(created), "created");
        // Without a date the key is left out altogether, and initWithCoder asks
        // containsValueForKey before it decodes.
        if (endDateOrNil)
            coder.encodeObject(ArchiveValue::date(*endDateOrNil), "endDateOrNil");
        // lock gives a null pointer for a post whose self was never set, so encodeObject has to
        // take null too.
        coder.encodeObject(self.lock(), "self");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        user = coder.decodeObjectOfClass<SampleUser>("user");
        comments = coder.decodeArrayOfObjectsOfClass<SampleComment>("comments");
        liked = coder.decodeBool("liked");
        created = coder.decodeDate("created").value_or(0);
        if (coder.containsValueForKey("endDateOrNil"))
            endDateOrNil = coder.decodeDate("endDateOrNil");
        // The post is still being read at this point, so the reader has to hand out the object
        // under construction; creating another one would repeat without end. The shared pointer
        // returned is a temporary, and the weak reference lives on only because the reader's
        // result owns the post.
        self = coder.decodeObjectOfClass<SamplePost>("self");
        // The version is looked up by class name, so it belongs to the class in this archive and
        // not to a single object.
        versionSeen = coder.versionForClassName("SamplePost").value_or(-1);
    }
};

// Never passed to registerClass, so the reader cannot create it by name and its archive has to be
// refused.
struct Unregistered : Coding {
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(KeyedUnarchiver&) override {}
};

// Writes a count that its own initWithCoder rejects by throwing. The reader has to catch the
// exception and report the data as corrupt.
struct Picky : Coding {
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeInt32(-1, "count"); }
    void initWithCoder(KeyedUnarchiver& coder) override {
        if (coder.decodeInt32("count") < 0)
            throw std::invalid_argument("negative count");
    }
};

// Rejects its data through failWithError instead of an exception, and that error has to reach the
// caller unchanged.
struct Complaining : Coding {
    void encodeWithCoder(KeyedArchiver&) const override {}
    void initWithCoder(KeyedUnarchiver& coder) override { coder.failWithError(Error("Test", 7)); }
};

// Runs during static initialisation, before the tests start. The chain of && stops at the first
// false, so true means that all five classes were registered. A new sample model has to be added
// here before it can be read back.
const bool kRegistered = Coding::registerClass<SampleUser>("SampleUser") &&
                         Coding::registerClass<SampleComment>("SampleComment") &&
                         Coding::registerClass<SamplePost>("SamplePost") &&
                         Coding::registerClass<Picky>("Picky") &&
                         Coding::registerClass<Complaining>("Complaining");

// Only the reader gets the error pointer, so a failure in writing shows up as whatever the reader
// says about the bytes it was given. The archive is a temporary that lives until the whole
// expression is done.
std::optional<ArchiveValue> roundTrip(const ArchiveValue& value, Error* error = nullptr) {
    return KeyedUnarchiver::unarchiveObjectWithData(
        KeyedArchiver::archivedDataWithRootObject(value), error);
}

class KeyedArchiveTest : public testsupport::Fixture {};

TEST_F(KeyedArchiveTest, EveryValueKindRoundTripsWithItsKind) {
    ASSERT_TRUE(kRegistered);
    // The numbers sit at the edges where a narrower type would lose them: INT32_MIN, an unsigned
    // value above INT32_MAX and -2^60. 7.0 is whole but has to come back as a double, and the
    // empty text, data and list must not turn into nil.
    const std::vector<ArchiveValue> values = {
        ArchiveValue(),
        ArchiveValue::boolean(true),
        ArchiveValue::boolean(false),
        ArchiveValue::int32(-7),
        ArchiveValue::int32(INT32_MIN),
        ArchiveValue::uint32(4000000000u),
        ArchiveValue::int64(7),
        ArchiveValue::int64(-(std::int64_t{1} << 60)),
        ArchiveValue::real(7.0),
        ArchiveValue::real(0.1),
        ArchiveValue::real(-1e300),
        ArchiveValue(""),
        ArchiveValue("caf\xc3\xa9 \xe7\x8c\xab"),
        ArchiveValue::data({}),
        ArchiveValue::data({0, 255, 1, 2}),
        ArchiveValue::date(1767225600.25),
        ArchiveValue(ArchiveValue::Array{}),
        ArchiveValue(ArchiveValue::Array{ArchiveValue::int32(1), "two", ArchiveValue::Array{}}),
        ArchiveValue(ArchiveValue::Dictionary{{"a", ArchiveValue::real(1.5)},
                                              {"nested", ArchiveValue::Dictionary{{"b", "c"}}}}),
        ArchiveValue::set({ArchiveValue::int64(3), ArchiveValue::int64(1), ArchiveValue::int64(3)}),
        ArchiveValue::orderedSet({"z", "a", "m", "a"}),
    };
    for (const auto& value : values) {
        // All values go through the same assertions, so the trace adds the number of the kind to
        // tell which one failed.
        SCOPED_TRACE(static_cast<int>(value.kind()));
        Error error;
        auto back = roundTrip(value, &error);
        ASSERT_TRUE(back) << error.description();
        EXPECT_EQ(back->kind(), value.kind());
        EXPECT_TRUE(*back == value);
    }
    // Equal numbers of different kinds stay different.
    auto numbers = roundTrip(ArchiveValue(ArchiveValue::Array{
        ArchiveValue::boolean(true), ArchiveValue::int32(1), ArchiveValue::uint32(1),
        ArchiveValue::int64(1), ArchiveValue::real(1)}));
    ASSERT_TRUE(numbers);
    std::vector<Kind> kinds;
    for (const auto& element : *numbers->elements())
        kinds.push_back(element.kind());
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Bool, Kind::Int32, Kind::UInt32, Kind::Int64,
                                        Kind::Double}));
    // Sets hold no duplicates; ordered sets keep their order.
    auto ordered = roundTrip(ArchiveValue::orderedSet({"z", "a", "m", "a"}));
    ASSERT_TRUE(ordered);
    // The second "a" is dropped and the first keeps its place, so z, a, m, a becomes z, a, m.
    EXPECT_EQ(*ordered->elements(), (ArchiveValue::Array{"z", "a", "m"}));
    EXPECT_NE(*ordered, ArchiveValue::orderedSet({"a", "m", "z"}));
    // Order counts for an ordered set, as the line above shows, but not for a plain set.
    EXPECT_EQ(ArchiveValue::set({"a", "b"}), ArchiveValue::set({"b", "a"}));
}

TEST_F(KeyedArchiveTest, NestedModelsKeepSharingOptionalKeysAndCycles) {
    // One author is reached by three ways, from the post and from both comments, and the post also
    // refers to itself. The reader has to rebuild this graph and not a tree of copies.
    auto author = std::make_shared<SampleUser>();
    author->name = "author";
    author->identifier = 9000000000LL;
    author->following = true;
    auto post = std::make_shared<SamplePost>();
    post->user = author;
    post->liked = true;
    post->created = 1767225600;
    post->self = post;
    for (const char* text : {"first", "second"}) {
        auto comment = std::make_shared<SampleComment>();
        comment->user = author;
        comment->text = text;
        post->comments.push_back(comment);
    }
    // Sets nothing but the end date, so the checks on the second post show that unset fields stay
    // unset and nothing carries over from the first.
    auto other = std::make_shared<SamplePost>();
    other->endDateOrNil = 1767312000;

    const Bytes bytes = KeyedArchiver::archivedDataWithRootObject(
        ArchiveValue::objects(std::vector<std::shared_ptr<SamplePost>>{post, other}));
    Error error;
    auto root = KeyedUnarchiver::unarchiveObjectWithData(bytes, &error);
    ASSERT_TRUE(root) << error.description();
    // This list owns the posts. Their weak self references can be locked only while it lives.
    auto posts = root->objectsAs<SamplePost>();
    ASSERT_EQ(posts.size(), 2u);

    const auto& back = posts[0];
    ASSERT_TRUE(back->user);
    EXPECT_EQ(back->user->name, "author");
    EXPECT_EQ(back->user->identifier, 9000000000LL);
    EXPECT_TRUE(back->user->following);
    EXPECT_TRUE(back->liked);
    EXPECT_EQ(back->created, 1767225600);
    EXPECT_FALSE(back->endDateOrNil);
    EXPECT_EQ(back->versionSeen, 3);
    ASSERT_EQ(back->comments.size(), 2u);
    EXPECT_EQ(back->comments[1]->text, "second");
    // One author object, shared by the post and its comments, as it was archived.
    EXPECT_EQ(back->comments[0]->user, back->user);
    EXPECT_EQ(back->comments[1]->user, back->user);
    // Compares pointers: the cycle leads back to the very same post and not to an equal one.
    EXPECT_EQ(back->self.lock(), back);

    EXPECT_EQ(posts[1]->endDateOrNil, 1767312000);
    EXPECT_FALSE(posts[1]->user);
    EXPECT_FALSE(posts[1]->liked);
}

TEST_F(KeyedArchiveTest, TopLevelKeysAndTypedDecoding) {
    // Values can be written under top-level keys without any root object. encodedData is called
    // after the last of them.
    KeyedArchiver archiver;
    archiver.encodeObject(ArchiveValue(ArchiveValue::Array{"a", "b"}), "self.filterOrder");
    archiver.encodeInt32(-5, "self.count");
    archiver.encodeFloat(0.25f, "self.ratio");
    // Nil is written here, yet containsValueForKey answers false for this key below, so a reader
    // sees nil and absence alike.
    archiver.encodeObject(ArchiveValue(), "self.nothing");
    archiver.encodeObject(ArchiveValue::data({1, 2, 3}), "self.blob");
    const Bytes bytes = archiver.encodedData();

    Error error;
    auto reader = KeyedUnarchiver::forReadingFromData(bytes, &error);
    ASSERT_TRUE(reader) << error.description();
    EXPECT_TRUE(reader->containsValueForKey("self.count"));
    EXPECT_FALSE(reader->containsValueForKey("self.nothing"));
    EXPECT_EQ(reader->decodeInt32("self.count"), -5);
    // A stored number converts to the type asked for: the same Int32 reads as a 64-bit integer, as
    // a double and, being other than zero, as true.
    EXPECT_EQ(reader->decodeInt64("self.count"), -5);
    EXPECT_EQ(reader->decodeDouble("self.count"), -5.0);
    EXPECT_TRUE(reader->decodeBool("self.count"));
    // 0.25 is a power of two and exact in binary, so plain equality is enough.
    EXPECT_EQ(reader->decodeFloat("self.ratio"), 0.25f);
    EXPECT_EQ(reader->decodeData("self.blob"), (Bytes{1, 2, 3}));
    EXPECT_EQ(reader->decodeObject("self.filterOrder").toJson(), Json::array({"a", "b"}));
    // Absent keys and keys of another kind.
    EXPECT_FALSE(reader->decodeBool("missing"));
    EXPECT_EQ(reader->decodeInt32("missing"), 0);
    EXPECT_TRUE(reader->decodeObject("missing").isNil());
    EXPECT_FALSE(reader->decodeString("self.count"));
    EXPECT_FALSE(reader->decodeDate("self.blob"));
    EXPECT_FALSE(reader->decodeObjectOfClass<SampleUser>("self.filterOrder"));
    EXPECT_FALSE(reader->versionForClassName("SamplePost"));
    // None of the misses above counts as an error. Absent keys and other kinds give defaults or
    // empty results, and a model has to check for itself what it cannot do without.
    EXPECT_FALSE(reader->error());
}

TEST_F(KeyedArchiveTest, FilesAreWrittenAtomicallyAndReportSuccess) {
    const auto path = Sandbox::caches() / "log_user_status.dat";
    const ArchiveValue record(ArchiveValue::Dictionary{{"count", ArchiveValue::int32(3)}});
    Error error;
    EXPECT_TRUE(KeyedArchiver::archiveRootObject(record, path, &error));
    auto back = KeyedUnarchiver::unarchiveObjectWithFile(path, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);

    // The folder is missing and the writer does not create it. Writing and reading report a
    // missing file with different codes, so callers must not compare against just one of them.
    EXPECT_FALSE(
        KeyedArchiver::archiveRootObject(record, Sandbox::caches() / "no/dir/x.dat", &error));
    EXPECT_EQ(error.code, kFileNoSuchFileError);
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(Sandbox::caches() / "none.dat", &error));
    EXPECT_EQ(error.code, kFileReadNoSuchFileError);
    // Replaces the good archive at the same path, so the next failure comes from the content and
    // not from a missing file.
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("garbage"), path, true));
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(path, &error));
    EXPECT_EQ(error.code, kCoderReadCorruptError);

    // An empty root archives to an archive of nil, which reads back as nil.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ArchiveValue(), path));
    auto empty = KeyedUnarchiver::unarchiveObjectWithFile(path);
    // The optional tells whether reading succeeded, and isNil tells what was read. A nil root is a
    // success, so both have to be looked at.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isNil());
}

TEST_F(KeyedArchiveTest, ArchivesTravelInsideUserDefaults) {
    auto user = std::make_shared<SampleUser>();
    user->name = "saved";
    UserDefaults::standard().setData(
        KeyedArchiver::archivedDataWithRootObject(
            ArchiveValue::objects(std::vector<std::shared_ptr<SampleUser>>{user})),
        "wallpapers");
    UserDefaults::resetStandard();
    // The data is asked for again after resetStandard, so it has to outlast the object it was set
    // on.
    auto data = UserDefaults::standard().dataForKey("wallpapers");
    ASSERT_TRUE(data);
    auto back = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    auto users = back->objectsAs<SampleUser>();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->name, "saved");
}

// Whatever the bytes, reading gives a value or an error: never a crash or an exception.
void expectReadable(std::span<const std::uint8_t> bytes, bool mustFail) {
    Error error;
    std::optional<ArchiveValue> value;
    // A failed ASSERT leaves only this helper; the calling test goes on with its next input.
    ASSERT_NO_THROW(value = KeyedUnarchiver::unarchiveObjectWithData(bytes, &error));
    // With mustFail false both outcomes pass, because altered bytes may still happen to form a
    // valid archive.
    if (mustFail) {
        EXPECT_FALSE(value);
        EXPECT_EQ(error.domain, kCocoaErrorDomain);
        EXPECT_EQ(error.code, kCoderReadCorruptError);
    }
}

// Encodes a document directly with the Json type's CBOR writer, past KeyedArchiver, so the tests
// can make archives that the archiver would not write itself.
Bytes cbor(const Json& document) {
    return Json::to_cbor(document);
}

TEST_F(KeyedArchiveTest, DamagedTruncatedEmptyAndForeignDataAreErrors) {
    auto post = std::make_shared<SamplePost>();
    post->user = std::make_shared<SampleUser>();
    post->comments.push_back(std::make_shared<SampleComment>());
    const Bytes good = KeyedArchiver::archivedDataWithRootObject(
        ArchiveValue(ArchiveValue::Dictionary{{"post", post}, {"set", ArchiveValue::set({"a"})}}));
    // The intact bytes have to read first, or the failures expected of their shortened forms would
    // prove nothing.
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(good));

    // Tries each proper prefix, from no bytes at all to one short of the end. A cut must be
    // noticed wherever it falls.
    for (std::size_t size = 0; size < good.size(); ++size) {
        expectReadable(std::span(good.data(), size), true);
    }
    // The seed is fixed and the standard defines this generator's output, so a failing input comes
    // up again on the next run.
    std::mt19937 random(12345);
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes flipped = good;
        // The mask lies between 1 and 255 and is never 0, so the XOR is sure to change the byte.
        flipped[i] ^= static_cast<std::uint8_t>(1 + random() % 255);
        expectReadable(flipped, false);
    }
    for (int blob = 0; blob < 300; ++blob) {
        // Lengths run from 0 to 299 bytes.
        Bytes noise(random() % 300);
        for (auto& byte : noise)
            byte = static_cast<std::uint8_t>(random());
        expectReadable(noise, false);
    }

    const Json header = {{"$archiver", "lirvane.keyed-archive"}, {"$version", 1}};
    // Wraps a top level and an object list in the header, so a case has to spell out only the part
    // it gets wrong. Without a second argument the object list is empty, and any reference then
    // points past its end.
    auto archive = [&](Json top, Json objects = Json::array()) {
        Json document = header;
        document["$top"] = std::move(top);
        document["$objects"] = std::move(objects);
        return cbor(document);
    };
    // 0x81 opens a CBOR array of one element, so this is 100,000 levels around the integer 1. A
    // reader that recursed without a limit could use up its stack.
    Bytes deep(100000, 0x81);  // an array in an array in ...
    deep.push_back(0x01);
    Json chain = Json::array();  // each comment's user is the next comment
    for (int i = 0; i < 10000; ++i) {
        // A value {8, n} refers to entry n of the object list. The last comment, at index 9999,
        // points to 10000, where the user added after the loop sits.
        chain.push_back({{"$class", "SampleComment"}, {"$fields", {{"user", {8, i + 1}}}}});
    }
    chain.push_back({{"$class", "SampleUser"}, {"$fields", Json::object()}});
    // The huge length is a CBOR array head, 0x9B, that announces 2^63 - 1 elements with one byte
    // behind it, so the count must not be trusted for reserving memory. The range cases use 2^40
    // and 2^32 because their low 32 bits are all zero: a plain cast would turn them into a
    // harmless-looking 0 instead of an error.
    const std::vector<std::pair<const char*, Bytes>> foreign = {
        {"empty", {}},
        {"json text", Bytes{'{', '}'}},
        {"plain cbor map", cbor({{"root", 1}})},
        {"other archiver", cbor({{"$archiver", "NSKeyedArchiver"},
                                 {"$version", 1},
                                 {"$top", Json::object()},
                                 {"$objects", Json::array()}})},
        {"newer version", cbor({{"$archiver", "lirvane.keyed-archive"},
                                {"$version", 2},
                                {"$top", Json::object()},
                                {"$objects", Json::array()}})},
        {"deep nesting", deep},
        {"huge declared length", Bytes{0x9B, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"tagged item", Bytes{0xC1, 0x01}},
        {"trailing bytes",
         [&] {
             // A whole archive with one byte after it: the reader has to use up its input and not
             // stop at the end of the first item.
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"unknown class",
         archive({{"root", {8, 0}}}, {{{"$class", "NoSuchClass"}, {"$fields", Json::object()}}})},
        {"unregistered class",
         KeyedArchiver::archivedDataWithRootObject(std::make_shared<Unregistered>())},
        {"bad reference", archive({{"root", {8, 5}}})},
        {"objects nested too deeply", archive({{"root", {8, 0}}}, chain)},
        {"object without fields", archive({{"root", {8, 0}}}, {{{"$class", "SampleUser"}}})},
        {"unknown kind", archive({{"root", {99, 1}}})},
        {"int32 out of range", archive({{"root", {1, 1LL << 40}}})},
        {"int32 below its range", archive({{"root", {1, -(1LL << 40)}}})},
        {"uint32 out of range", archive({{"root", {2, 1LL << 32}}})},
        {"negative uint32", archive({{"root", {2, -1}}})},
        {"uint32 far below zero", archive({{"root", {2, -(1LL << 40)}}})},
        {"dictionary not a map", archive({{"root", {5, 1}}})},
        {"bare map value", archive({{"root", {{"a", 1}}}})},
        {"model that throws", KeyedArchiver::archivedDataWithRootObject(std::make_shared<Picky>())},
    };
    for (const auto& [name, bytes] : foreign) {
        SCOPED_TRACE(name);
        expectReadable(bytes, true);
    }

    // A model may reject what it reads; its error is the one the caller gets.
    Error error;
    // Unlike the exception from Picky, this error is not replaced by the corrupt-data code.
    EXPECT_FALSE(roundTrip(std::make_shared<Complaining>(), &error));
    EXPECT_EQ(error, Error("Test", 7));
}

TEST(ArchiveValueTest, JsonConversionKeepsTaggedDataAndDates) {
    // dataValue and dateValue stand for bytes and dates inside JSON. fromJson has to recognise
    // them as such, and toJson has to write the same form again, or the comparison with the input
    // would fail.
    const Json plist = {{"name", "x"},
                        {"count", 3},
                        {"ratio", 0.5},
                        {"flag", true},
                        {"blob", UserDefaults::dataValue(Bytes{9, 8})},
                        {"when", UserDefaults::dateValue(12.5)},
                        {"list", {1, "two"}}};
    ArchiveValue value = ArchiveValue::fromJson(plist);
    const auto& members = *value.dictionary();
    // The integer 3 would fit 32 bits but becomes Int64, so code that checks kinds must not expect
    // Int32 from converted JSON.
    EXPECT_EQ(members.at("count").kind(), Kind::Int64);
    EXPECT_EQ(members.at("ratio").kind(), Kind::Double);
    EXPECT_EQ(members.at("flag").kind(), Kind::Bool);
    EXPECT_EQ(*members.at("blob").bytes(), (Bytes{9, 8}));
    EXPECT_EQ(members.at("when").dateValue(), 12.5);
    EXPECT_EQ(value.toJson(), plist);
    // A model has no JSON form and turns into null.
    EXPECT_TRUE(ArchiveValue(std::make_shared<SampleUser>()).toJson().is_null());
}

// A model that holds the next one: a chain as long as the test wants.
struct ChainLink : Coding {
    std::shared_ptr<ChainLink> next;
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject(next, "next"); }
    void initWithCoder(KeyedUnarchiver& coder) override {
        // Each link is read inside the initWithCoder of the one before, so the depth of the calls
        // grows with the length of the chain.
        next = coder.decodeObjectOfClass<ChainLink>("next");
    }
};
// Separate from kRegistered because ChainLink is declared after it. The constant matters for the
// registration it causes.
const bool kChainRegistered = Coding::registerClass<ChainLink>("ChainLink");

// The first link exists before the loop, which therefore starts at 1: chainOf(3) adds two more. A
// count below 1 still gives one link.
std::shared_ptr<ChainLink> chainOf(int links) {
    auto first = std::make_shared<ChainLink>();
    auto last = first;
    for (int i = 1; i < links; ++i) {
        last->next = std::make_shared<ChainLink>();
        last = last->next;
    }
    return first;
}

TEST_F(KeyedArchiveTest, TheWriterRefusesWhatTheReaderWouldRefuse) {
    // A list nested 300 deep (well within what the JSON reader accepts) needs more CBOR
    // levels than an archive may hold.
    auto deep = json::parse(std::string(300, '[') + std::string(300, ']'));
    ASSERT_TRUE(deep);
    Error error;
    // A refusal is an empty result together with an error, so a caller that ignores the error has
    // to check for empty bytes.
    EXPECT_TRUE(
        KeyedArchiver::archivedDataWithRootObject(ArchiveValue::fromJson(*deep), &error).empty());
    EXPECT_EQ(error.domain, kCocoaErrorDomain);
    EXPECT_EQ(error.code, kCoderValueNotArchivableError);

    // Models inside models beyond the reader's depth: refused as well.
    error = Error();
    // 600 links are refused here and 500 are read back below, so the longest chain allowed lies
    // between 500 and 599.
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(chainOf(600), &error).empty());
    EXPECT_EQ(error.code, kCoderValueNotArchivableError);

    // A refused archive leaves the file as it was.
    const auto path = Sandbox::caches() / "posts.dat";
    const ArchiveValue good(ArchiveValue::Dictionary{{"count", ArchiveValue::int32(3)}});
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(good, path));
    // The path already holds a good archive. The value has to be encoded in full before the file
    // is touched, or the refusal would cost the old content.
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(ArchiveValue::fromJson(*deep), path, &error));
    EXPECT_EQ(error.code, kCoderValueNotArchivableError);
    // An empty optional is unequal to any value, so this also fails if the file can no longer be
    // read.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithFile(path), good);

    // What the writer accepts, the reader reads.
    for (int links : {100, 500}) {
        SCOPED_TRACE(links);
        auto back = roundTrip(chainOf(links));
        ASSERT_TRUE(back);
        int count = 0;
        // Walks to the null at the end. Comparing the count with the length written shows that no
        // link was dropped on the way.
        for (auto link = back->objectAs<ChainLink>(); link; link = link->next)
            ++count;
        EXPECT_EQ(count, links);
    }
    // 100 levels pass where 300 were refused, so the limit for plain lists lies between the two.
    auto shallow = json::parse(std::string(100, '[') + std::string(100, ']'));
    ASSERT_TRUE(shallow);
    auto back = roundTrip(ArchiveValue::fromJson(*shallow));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), *shallow);
}

}  // namespace
