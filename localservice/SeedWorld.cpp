/*
 * Fills a new world with members, follows, posts, likes and comments, so that there is something
 * to see at the first start. The content sits in constant tables that refer to one another by
 * array position. `seed` first draws and writes every picture on parallel threads and waits for
 * them, then inserts all rows in one transaction, turning positions into the row identifiers the
 * database returns. Members therefore have to come before follows and posts, and posts before
 * comments. Times are set back from one reading of the world's clock.
 */
#include "SeedWorld.h"

#include <array>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "SeedPictures.h"
#include "ServiceWorld.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/kits/RandomToken.h"

namespace localservice {
namespace {

using Scene = SeedPictures::Scene;
using Motif = SeedPictures::Motif;

// Positions in `kMembers`, used by the other tables and by `seed`. Reordering the members means
// changing these numbers with them.
constexpr int kOfficial = 0;
constexpr int kShop = 1;
constexpr int kHana = 2;
constexpr int kKenji = 3;
constexpr int kMia = 4;
constexpr int kSora = 5;
constexpr int kYuki = 6;

struct SeedMember {
    const char* name;
    const char* publicId;
    const char* description;
    int userType;  // 1 member, 2 celebrity (the official account), 3 seller
    Motif motif;
    unsigned colour;
};

// Keep the array size equal to the number of entries. Too few entries would still compile, and the
// rest would hold null names, from which `std::string` cannot be built.
constexpr std::array<SeedMember, 7> kMembers = {{
    {"Lirvane", "lirvane",
     "The official Lirvane account: new filters, tips and the photos of the week.", 2,
     Motif::Camera, 0xdb5773},
    {"Lirvane Shop", "lirvane_shop",
     "Wallpapers, filters and prizes for your points. New items every month.", 3, Motif::Star,
     0xf0a23a},
    {"Hana", "hana", "Harbour walks and sunsets. Coffee first.", 1, Motif::Sparkle, 0xe8965a},
    {"Kenji", "kenji", "Mountains at the weekend, my cat on weekdays.", 1, Motif::House, 0x5a96d2},
    {"Mia", "mia", "Flowers, noodles and everything in between.", 1, Motif::Palette, 0xaa78c8},
    {"Sora", "sora", "Night walks in the city.", 1, Motif::Lightning, 0x4a5a9c},
    {"Yuki", "yuki", "Blue skies and boats.", 1, Motif::Clock, 0x4fa86a},
}};

// `author` is a position in `kMembers`. `hoursAgo` counts back from the moment of seeding, so the
// posts look recent whenever the world is made.
struct SeedPost {
    int author;
    Scene scene;
    int variant;
    const char* text;
    double hoursAgo;
};

// Oldest first, so that identifiers grow with time as they do for posts members send.
constexpr std::array<SeedPost, 14> kPosts = {{
    {kOfficial, Scene::Welcome, 0,
     "Welcome to Lirvane! Take a photo, pick a filter and share it with #lirvane", 72},
    {kHana, Scene::Sunset, 0, "Evening at the harbour #sunset #harbour", 60},
    {kKenji, Scene::Mountain, 0, "Still snow on top in May #mountain #snow", 54},
    {kMia, Scene::Flowers, 0, "The park is in bloom #flowers #spring", 48},
    {kShop, Scene::Shop, 0,
     "Summer wallpapers are in the shop: apply for them with your points #lirvaneshop", 44},
    {kSora, Scene::Night, 0, "City lights after the rain #night #city", 40},
    {kYuki, Scene::Sky, 0, "Not a single cloud... well, a few #sky", 36},
    {kKenji, Scene::Cat, 0, "Found the sunny spot again #cat", 30},
    {kOfficial, Scene::Filters, 1,
     "Three new filters this week. Try them on your #sunset and #sky photos #lirvane", 26},
    {kMia, Scene::Food, 0, "Ramen night with friends #food", 20},
    {kHana, Scene::Coffee, 0, "Coffee first, then photos #coffee #morning", 14},
    {kSora, Scene::Forest, 0, "A quiet walk in the #forest", 10},
    {kYuki, Scene::Harbour, 2, "Boats coming home #harbour #sunset", 6},
    {kKenji, Scene::Cat, 2, "He approves of the new filter #cat #lirvane", 2},
}};

// `seed` goes by `mentioned` alone and puts the marker in front of the text, which is why a text
// with a mention starts with a space. None is -1 because 0 is a real member.
struct SeedComment {
    int post;  // index in kPosts
    int author;
    const char* text;  // "@" + a member index ("@3") marks a mention of that member
    int mentioned;     // -1: none
};

// Comments on the same post must stay next to each other: `seed` finds the first comment on a post
// by looking at the entry before it.
constexpr std::array<SeedComment, 13> kComments = {{
    {0, kHana, "Hello everyone!", -1},
    {0, kMia, "Happy to be here", -1},
    {1, kYuki, "What a colour!", -1},
    {1, kKenji, "Which filter is this?", -1},
    {1, kHana, " the warm one, third in the row", kKenji},
    {3, kSora, "Lovely, I have to go there", -1},
    {5, kYuki, "Great shot", -1},
    {7, kMia, "So cute!", -1},
    {7, kHana, "That face", -1},
    {9, kKenji, "Now I am hungry", -1},
    {10, kSora, "Same every morning", -1},
    {12, kHana, "I was there too!", -1},
    {13, kOfficial, "Thanks for trying it!", -1},
}};

// Who follows whom (member indexes).
constexpr std::array<std::pair<int, int>, 21> kFollows = {{
    {kHana, kOfficial}, {kKenji, kOfficial}, {kMia, kOfficial}, {kSora, kOfficial},
    {kYuki, kOfficial}, {kHana, kShop},      {kMia, kShop},     {kYuki, kShop},
    {kHana, kKenji},    {kHana, kMia},       {kHana, kYuki},    {kKenji, kHana},
    {kKenji, kYuki},    {kMia, kHana},       {kMia, kSora},     {kSora, kMia},
    {kSora, kYuki},     {kYuki, kHana},      {kYuki, kKenji},   {kYuki, kSora},
    {kOfficial, kHana},
}};

// Whether member `m` likes post `p`: a fixed pattern that gives the posts different counts,
// so that the popular list has an order.
bool likes(std::size_t p, int m) {
    // 5 and 7 share no factor, so the seven members get seven different remainders and exactly
    // four of them are below 4. Leaving out the author, a post has 3 or 4 likes. For post 0,
    // members 2, 3 and 6 give 3, 1 and 2 and like it; member 0 would too, but wrote it.
    return kPosts[p].author != m && (p * 3 + static_cast<std::size_t>(m) * 5) % 7 < 4;
}

// Turns a failed write into an exception, which the future of the drawing thread carries back to
// `seed`.
void write(const std::string& bytes, const std::filesystem::path& path) {
    foundation::Error error;
    if (!foundation::FileManager::writeToFile(std::string_view(bytes), path, true, &error))
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// A folder that does not exist yet counts as empty.
bool SeedWorld::isEmptyFolder(const std::filesystem::path& dataDirectory) {
    std::error_code error;
    if (!std::filesystem::exists(dataDirectory, error))
        return true;
    // The directory test comes first because `is_empty` is also true for a plain file of zero
    // length. If either call fails it returns false, so the folder counts as not empty.
    return std::filesystem::is_directory(dataDirectory, error) &&
           std::filesystem::is_empty(dataDirectory, error);
}

// Does not look whether the world already holds rows; that is for the caller to settle beforehand.
// The returned summary lists members and posts in table order.
SeedWorld::Summary SeedWorld::seed(ServiceWorld& world) {
    // The pictures first, each drawn on a thread of its own: a transaction that fails
    // leaves unused files, never rows that name missing ones.
    std::array<std::string, kMembers.size()> icons;
    std::array<std::string, kPosts.size()> photos;
    // Declared after the name arrays on purpose. If one `get` throws, the destructors of the
    // remaining futures wait for their threads, and the names those threads read by reference are
    // still alive.
    std::vector<std::future<void>> drawn;
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        // The name is set before its thread starts and is not changed afterwards, so the threads
        // can read it without a lock.
        icons[i] = "seed-icon-" + std::to_string(i + 1) + ".jpg";
        // `std::launch::async` makes the work start at once; the default policy may put it off
        // until `get`, one picture after another. `i` is captured by value because the loop goes
        // on changing it.
        drawn.push_back(std::async(std::launch::async, [&world, &icons, i] {
            write(SeedPictures::icon(kMembers[i].motif, kMembers[i].colour),
                  world.iconDirectory() / icons[i]);
        }));
    }
    for (std::size_t i = 0; i < kPosts.size(); ++i) {
        photos[i] = "seed-photo-" + std::to_string(i + 1) + ".jpg";
        drawn.push_back(std::async(std::launch::async, [&world, &photos, i] {
            write(SeedPictures::photo(kPosts[i].scene, kPosts[i].variant),
                  world.photoDirectory() / photos[i]);
        }));
    }
    for (auto& picture : drawn)
        picture.get();  // rethrows a failure to write

    Summary summary;
    auto& db = world.db();
    // Read once, so that all rows are measured from the same moment. The clock is in seconds: 72
    // hours ago is `now` minus 259200. Members date from 90 hours ago and follows from 80, both
    // before the oldest post at 72.
    const double now = world.now();
    auto hoursAgo = [now](double hours) { return now - hours * 3600; };
    db.transaction([&] {
        for (std::size_t i = 0; i < kMembers.size(); ++i) {
            const SeedMember& m = kMembers[i];
            std::string userId = "u";
            userId += kits::RandomToken::hex(8);
            // Nobody signs in as a seeded member: their recovery secrets are random.
            summary.members.push_back(db.insert(
                "INSERT INTO members(display_name, lirvane_id, description, icon, user_type, "
                "emergency_token, ids_token, ids_user_id, created) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {std::string(m.name), std::string(m.publicId), std::string(m.description), icons[i],
                 std::int64_t(m.userType), kits::RandomToken::hex(16), kits::RandomToken::hex(16),
                 userId, hoursAgo(90)}));
        }
        // Taken from the inserted rows rather than assumed to be 1 and 2.
        summary.official = summary.members[kOfficial];
        summary.shop = summary.members[kShop];
        const auto& ids = summary.members;

        for (const auto& [follower, followee] : kFollows)
            db.run("INSERT INTO follows(follower_id, followee_id, created) VALUES(?, ?, ?)",
                   {ids[follower], ids[followee], hoursAgo(80)});

        for (std::size_t p = 0; p < kPosts.size(); ++p) {
            const SeedPost& post = kPosts[p];
            const double created = hoursAgo(post.hoursAgo);
            const std::int64_t id =
                db.insert("INSERT INTO posts(member_id, text, photo, created) VALUES(?, ?, ?, ?)",
                          {ids[post.author], std::string(post.text), photos[p], created});
            summary.posts.push_back(id);
            // Tags are stored in lower case, so two spellings of a tag in one text end up the
            // same. `OR IGNORE` skips a row that would break a uniqueness rule instead of failing
            // the transaction.
            for (const auto& tag : ServiceWorld::hashtags(post.text))
                db.run("INSERT OR IGNORE INTO hashtags(tag, post_id) VALUES(?, ?)",
                       {foundation::text::lowercased(tag), id});
            std::int64_t likeCount = 0;
            for (int m = 0; m < static_cast<int>(kMembers.size()); ++m) {
                if (!likes(p, m))
                    continue;
                // A like names either a post or a comment and holds 0 for the other. The latest
                // comes 600 + 6 × 60 = 960 seconds after its post, well inside the two hours since
                // the newest one.
                db.run(
                    "INSERT INTO likes(post_id, comment_id, member_id, created) VALUES(?, 0, ?, ?)",
                    {id, ids[m], created + 600 + m * 60});
                ++likeCount;
            }
            // The stored counter has to match the rows just inserted. Views are derived from it: 3
            // likes give 11 views, 4 give 14.
            db.run("UPDATE posts SET like_count = ?, view_count = ? WHERE id = ?",
                   {likeCount, likeCount * 3 + 2, id});
            // Counts likes on posts only; those that writers give to comments further down are not
            // added.
            summary.likes += static_cast<std::size_t>(likeCount);
        }

        for (std::size_t c = 0; c < kComments.size(); ++c) {
            const SeedComment& comment = kComments[c];
            // Works because identifiers were appended in the order of `kPosts`.
            const std::int64_t post = summary.posts[comment.post];
            std::string text = comment.text;
            // The wire form of a mention: the marker names the member by identifier.
            if (comment.mentioned >= 0)
                text = "<-{{->id" + std::to_string(ids[comment.mentioned]) + "<-}}->" + text;
            // `c` runs over the whole table, so later comments get later times. The last, c = 12,
            // falls 1800 + 1440 = 3240 seconds after its post, before the writer's like at 3600
            // and still in the past.
            const std::int64_t id = db.insert(
                "INSERT INTO comments(post_id, member_id, text, created) VALUES(?, ?, ?, ?)",
                {post, ids[comment.author], text,
                 hoursAgo(kPosts[comment.post].hoursAgo) + 1800 + c * 120});
            if (comment.mentioned >= 0)
                db.run(
                    "INSERT INTO comment_mentions(comment_id, member_id, position) VALUES(?, ?, 0)",
                    {id, ids[comment.mentioned]});
            db.run("UPDATE posts SET comment_count = comment_count + 1 WHERE id = ?", {post});
            ++summary.comments;
            // The writer of the post likes the first comment on it.
            const int author = kPosts[comment.post].author;
            // `c == 0` has to be tested first, or `c - 1` would reach outside the table. On post 0
            // Hana's comment gets the like and Mia's, the second, does not. If the writer had made
            // the first comment there would be no like, and the next comment would not take its
            // place.
            if (author != comment.author && (c == 0 || kComments[c - 1].post != comment.post)) {
                db.run(
                    "INSERT INTO likes(post_id, comment_id, member_id, created) VALUES(0, ?, ?, ?)",
                    {id, ids[author], hoursAgo(kPosts[comment.post].hoursAgo) + 3600});
                db.run("UPDATE comments SET like_count = like_count + 1 WHERE id = ?", {id});
            }
        }
    });
    return summary;
}

}  // namespace localservice
