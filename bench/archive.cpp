/*
 * Measures how fast a keyed archive of posts and users is written and read back. The timeline
 * function builds the object graph, and both benchmarks start from it. The encode benchmark times
 * only the archiving of a ready graph, while the decode benchmark archives once before its loop
 * and times only the reading. Each model type stores itself under string keys, so its two coder
 * methods have to agree on key and kind of value.
 */
#include <benchmark/benchmark.h>

#include "platform/foundation/KeyedArchive.h"

// Archive encode/decode of a timeline-sized list of model objects, the shape the
// per-member list files hold.
namespace {

using foundation::ArchiveValue;
using foundation::Coding;
using foundation::KeyedArchiver;
using foundation::KeyedUnarchiver;

// Three keys differ from the member names: name is stored as displayName, iconUrl as iconFile and
// following as isFollow. A key changed in one method only would leave the other asking for a value
// that was not written.
struct BenchUser : Coding {
    std::optional<std::string> identifier, name, iconUrl;
    bool following = false;
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(identifier, "identifier");
        coder.encodeObject(name, "displayName");
        coder.encodeObject(iconUrl, "iconFile");
        coder.encodeBool(following, "isFollow");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        identifier = coder.decodeString("identifier");
        name = coder.decodeString("displayName");
        iconUrl = coder.decodeString("iconFile");
        following = coder.decodeBool("isFollow");
    }
};

struct BenchPost : Coding {
    std::optional<std::string> identifier, text, imageUrl;
    std::shared_ptr<BenchUser> user;
    std::vector<std::shared_ptr<BenchUser>> likers;
    std::int64_t likeCount = 0;
    double created = 0;
    bool liked = false;
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeObject(identifier, "identifier");
        coder.encodeObject(text, "text");
        coder.encodeObject(imageUrl, "imageUrl");
        coder.encodeObject(user, "user");
        coder.encodeObject(ArchiveValue::objects(likers), "likers");
        coder.encodeInt64(likeCount, "likeCount");
        coder.encodeObject(ArchiveValue::date(created), "created");
        coder.encodeBool(liked, "liked");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        identifier = coder.decodeString("identifier");
        text = coder.decodeString("text");
        imageUrl = coder.decodeString("imageUrl");
        user = coder.decodeObjectOfClass<BenchUser>("user");
        likers = coder.decodeArrayOfObjectsOfClass<BenchUser>("likers");
        likeCount = coder.decodeInt64("likeCount");
        // A missing date becomes 0, the value a new BenchPost starts with.
        created = coder.decodeDate("created").value_or(0);
        liked = coder.decodeBool("liked");
    }
};

// Runs during static initialisation, before the benchmarks start. Because of &&, BenchPost is
// registered only when the call for BenchUser returns true.
const bool kRegistered =
    Coding::registerClass<BenchUser>("BenchUser") && Coding::registerClass<BenchPost>("BenchPost");

ArchiveValue timeline(int count) {
    std::vector<std::shared_ptr<BenchUser>> users;
    for (int i = 0; i < 20; ++i) {
        auto user = std::make_shared<BenchUser>();
        user->identifier = std::to_string(1000 + i);
        user->name = "user " + std::to_string(i);
        user->iconUrl = "https://img.example.test/icon/" + std::to_string(i) + ".jpg";
        users.push_back(user);
    }
    std::vector<std::shared_ptr<BenchPost>> posts;
    for (int i = 0; i < count; ++i) {
        auto post = std::make_shared<BenchPost>();
        post->identifier = std::to_string(500000 + i);
        post->text = "a #cat and a #dog on a sunny day";
        post->imageUrl = "https://img.example.test/post/" + std::to_string(i) + ".jpg";
        // Authors repeat every 20 posts and the likers are the next three users in the ring: post
        // 19 has user 19 as author and users 0, 1 and 2 as likers. With 200 posts, 800 references
        // lead to just 20 user objects.
        post->user = users[static_cast<std::size_t>(i) % users.size()];
        for (int k = 0; k < 3; ++k)
            post->likers.push_back(users[(i + k + 1) % users.size()]);
        post->likeCount = i * 3;
        post->created = 1767225600.0 + i;
        posts.push_back(post);
    }
    return ArchiveValue::objects(posts);
}

void BM_ArchiveEncode(benchmark::State& state) {
    benchmark::DoNotOptimize(kRegistered);
    const ArchiveValue root = timeline(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = KeyedArchiver::archivedDataWithRootObject(root);
        // Kept for the byte total below, which multiplies the last archive's size by the number of
        // passes.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ArchiveEncode)->Arg(20)->Arg(200);

void BM_ArchiveDecode(benchmark::State& state) {
    const auto bytes =
        KeyedArchiver::archivedDataWithRootObject(timeline(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto root = KeyedUnarchiver::unarchiveObjectWithData(bytes);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ArchiveDecode)->Arg(20)->Arg(200);

}  // namespace
