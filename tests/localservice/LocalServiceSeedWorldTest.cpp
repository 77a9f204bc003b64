// The world a first start seeds: what the application reads of it through the service's
// own endpoints, and that only an empty folder asked to be seeded is.

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "LocalServiceTestSupport.h"
#include "SeedPictures.h"
#include "SeedWorld.h"
#include "StorageEndpoints.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/security/Base64.h"

namespace {

using localservicetest::Answer;
using localservicetest::Harness;
using localservicetest::Member;

// Equals the number of names the tests below compare against. A member who signs up later is
// offered exactly this many candidates, since the list leaves out the member who asks.
constexpr std::size_t kSeededMembers = 7;
// Both the newest and the popular list return all of these in one answer, so a changed seed needs
// this number changed too. The last seeded photo file, seed-photo-14.jpg, follows the same count.
constexpr std::size_t kSeededPosts = 14;
// For requests whose path carries no member token, such as the wallpapers and the notices.
const httplib::Headers kKeyed = {{"API-KEY", "any"}};

// One seeded world for the suite (seeding draws its pictures: done once), and a member who
// signed up in it.
class LocalServiceSeedWorldTest : public ::testing::Test {
  protected:
    // The order matters: the harness needs the folder, and the sign-up needs the running harness.
    // The newcomer is therefore a member on top of the seeded ones, but has no posts.
    static void SetUpTestSuite() {
        directory_ = testsupport::makeTemporaryFolder("seeded");
        // The last argument asks for seeding. A harness made without it starts with no posts, even
        // on an empty folder, as the last test shows.
        world_ = new Harness(directory_, 1, true);
        member_ = world_->signUp("Newcomer");
    }
    static void TearDownTestSuite() {
        // The harness goes before its folder, so that no files are removed under a service that is
        // still running on them.
        delete world_;
        world_ = nullptr;
        std::filesystem::remove_all(directory_);
    }

    // The status is checked with EXPECT because a function that returns a value cannot use ASSERT.
    // After a failure the test goes on with whatever the body held, and the path and body are in
    // the message.
    static Answer get(const std::string& path, const httplib::Headers& headers = {}) {
        Answer answer = world_->get(path, headers);
        EXPECT_EQ(answer.status, 200) << path << ": " << answer.body;
        return answer;
    }
    // The path of a URL the service gave, on this service.
    static std::string pathOf(const std::string& url) {
        // The service hands out absolute URLs while the harness takes paths, so the base is cut
        // off the front. A URL shorter than the base makes substr throw.
        const std::string base = world_->service->baseURL();
        EXPECT_EQ(url.rfind(base, 0), 0u) << url;
        return url.substr(base.size());
    }
    // The picture a URL names, decoded.
    static std::optional<graphics::Image> picture(const Json& url) {
        // Asks the harness directly instead of through get(): a picture that is not served comes
        // back as nullopt, and the caller's ASSERT reports it.
        Answer answer = world_->get(pathOf(url.get<std::string>()));
        if (answer.status != 200)
            return std::nullopt;
        // The span only views the body's bytes, so the answer has to live until the decoding is
        // done, which it does as a local of this function.
        return graphics::decodeImage(std::span(
            reinterpret_cast<const std::uint8_t*>(answer.body.data()), answer.body.size()));
    }
    // A set, so the order of the list and repeated names do not matter to the comparisons. Two
    // users of the same name count once.
    static std::set<std::string> names(const Json& users, const char* key = "displayName") {
        std::set<std::string> found;
        for (const auto& user : users)
            found.insert(foundation::json::string(user, key));
        return found;
    }

    // Shared by every test of the suite, and never reset between them. A test that signs up a
    // member or posts a photo leaves it there for the tests that run after it, so expectations
    // have to allow for that or run earlier.
    static inline std::filesystem::path directory_;
    static inline Harness* world_ = nullptr;
    static inline Member member_;
};

// The exact count and the exact set of authors hold only while nobody has posted to the shared
// world. The hashtag test further down does post, so this one has to stay ahead of it.
TEST_F(LocalServiceSeedWorldTest, NewestAndPopularPostsShowTheMembersPhotosAndIcons) {
    Json newest = get("/trends/getNewPosts/v2/" + member_.token + "/0").json["newPosts"];
    ASSERT_EQ(newest.size(), kSeededPosts);
    // The largest value there is, so that the first post passes whatever its identifier.
    std::int64_t previous = INT64_MAX;
    std::set<std::string> authors;
    for (const auto& post : newest) {
        const auto id = foundation::json::integer(post, "identifier");
        // Identifiers must strictly fall, which proves the newest come first and also that no post
        // is listed twice.
        EXPECT_LT(id, previous);
        previous = id;
        authors.insert(foundation::json::string(post["user"], "displayName"));
    }
    // Set equality says two things: each seeded member wrote at least one post, and nobody else
    // wrote any.
    EXPECT_EQ(authors, (std::set<std::string>{"Lirvane", "Lirvane Shop", "Hana", "Kenji", "Mia",
                                              "Sora", "Yuki"}));
    // Real pictures, served by the same routes as posted ones.
    auto photo = picture(newest[0]["photos"][1]);
    // The photo was taken at index 1, so the newest post needs at least two photos. The ASSERT
    // keeps an empty optional from being dereferenced below.
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), localservice::SeedPictures::kPhotoSide);
    auto icon = picture(newest[0]["user"]["iconFile"]);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width(), localservice::SeedPictures::kIconSide);

    Json popular = get("/trends/getPopularPosts/v2r/0").json["popularPosts"];
    ASSERT_EQ(popular.size(), kSeededPosts);
    // Compares only the two ends of the list. The strict comparison fails if all posts have the
    // same number of likes, but the order in between is not checked.
    EXPECT_GT(foundation::json::integer(popular[0], "likeCount"),
              foundation::json::integer(popular[kSeededPosts - 1], "likeCount"));
    // Summed over the list, so one comment on any post is enough.
    std::int64_t comments = 0;
    for (const auto& post : popular)
        comments += foundation::json::integer(post, "commentsCount");
    EXPECT_GT(comments, 0);
}

TEST_F(LocalServiceSeedWorldTest, HashtagsCommentsMentionsAndLikesAreThere) {
    // %23 is the escaped '#'. A bare one would begin the URL's fragment and cut the hashtag off
    // the path.
    Json cats = get("/hashtags/getPhotosByHashtag/v1/0/%23cat").json["photos"];
    ASSERT_EQ(cats.size(), 2u);
    // The sunset post's comments: one mentions Kenji, and the author liked the first one.
    Json sunset = get("/hashtags/getPhotosByHashtag/v1/0/%23sunset").json["photos"];
    // Points into the sunset list, which must stay unchanged while it is used. It remains null
    // when Hana has no such post, and the ASSERT below stops the test before it is read.
    const Json* hanas = nullptr;
    for (const auto& post : sunset)
        if (post["user"]["displayName"] == "Hana")
            hanas = &post;
    ASSERT_TRUE(hanas) << sunset.dump();
    const auto id = std::to_string(foundation::json::integer(*hanas, "identifier"));
    Json comments = get("/comments/get/v2/" + member_.token + "/" + id + "/0").json["comments"];
    ASSERT_EQ(comments.size(), 3u);
    // Gathered over all the comments, so the mention and the like may belong to different ones.
    bool mention = false, liked = false;
    for (const auto& comment : comments) {
        // The emptiness check comes first because element 0 of an empty list must not be read.
        // Only the first mentioned user is looked at.
        mention |= !comment["mentionUsers"].empty() &&
                   comment["mentionUsers"][0]["displayName"] == "Kenji";
        liked |= foundation::json::integer(comment, "likeCount") > 0;
    }
    EXPECT_TRUE(mention);
    EXPECT_TRUE(liked);
    // Likes of the post itself, kept apart from the likes of its comments counted above.
    EXPECT_FALSE(get("/likes/get/v1r/" + id + "/0").json["likes"].empty());
}

TEST_F(LocalServiceSeedWorldTest, OfficialTabHasTheShopTheOfficialAccountAndARanking) {
    Json official = get("/trends/getOfficialRanking/v2/" + member_.token + "/0").json;
    // Exactly one entry is expected in each of the two lists, which is also what makes reading
    // element 0 valid.
    ASSERT_EQ(official["gridCelebrityDto"].size(), 1u);
    EXPECT_EQ(official["gridCelebrityDto"][0]["user"]["displayName"], "Lirvane Shop");
    ASSERT_EQ(official["specialCelebrityDto"].size(), 1u);
    const Json& account = official["specialCelebrityDto"][0]["user"];
    EXPECT_EQ(account["displayName"], "Lirvane");
    EXPECT_GE(official["rankingCelebrityDto"].size(), 3u);
    for (const auto& entry : official["rankingCelebrityDto"])
        EXPECT_EQ(entry["user"]["userType"], 1);
    const auto id = std::to_string(foundation::json::integer(account, "identifier"));
    // The account's identifier comes from the ranking answer rather than from a constant, so the
    // test does not depend on the order in which the members are seeded.
    EXPECT_EQ(get("/timelines/getUserFeed/v2r/" + id + "/0").json["userFeed"].size(), 2u);
    // The settings name the shop a seller and the official account a celebrity.
    Json settings = get("/lirvane-settings/JSON/ios/application_v2.json").json;
    // The whole array is compared: the shop must be the only seller named. The celebrities are
    // only searched for the official account, so that list may hold others as well.
    EXPECT_EQ(settings["shop"]["ids"],
              Json::array({official["gridCelebrityDto"][0]["user"]["identifier"]}));
    EXPECT_NE(std::find(settings["celebrities"].begin(), settings["celebrities"].end(),
                        account["identifier"]),
              settings["celebrities"].end());
}

TEST_F(LocalServiceSeedWorldTest, PeopleToFollowAndMentionsOfferTheMembers) {
    // Other tests of the suite sign members up too: the seeded ones are among them.
    const std::set<std::string> seeded{"Lirvane", "Lirvane Shop", "Hana", "Kenji",
                                       "Mia",     "Sora",         "Yuki"};
    // Asks for a superset, not equality. std::includes needs both ranges sorted the same way,
    // which two sets of strings give without further work.
    auto holdsTheSeeded = [&](const Json& users) {
        auto found = names(users);
        return std::includes(found.begin(), found.end(), seeded.begin(), seeded.end());
    };
    EXPECT_TRUE(holdsTheSeeded(
        get("/follows/getCandidateList/v1/" + member_.token + "/ios").json["candidates"]));
    EXPECT_TRUE(holdsTheSeeded(
        get("/friends/suggestion/v1/" + member_.token + "/0").json["friendsSuggestionList"]));
    // The same suggestions without a member: this route takes an empty form and no token.
    Answer anonymous = world_->post("/friends/suggestion/v1r", Json::object());
    EXPECT_TRUE(holdsTheSeeded(anonymous.json["friendsSuggestionList"])) << anonymous.body;
    // The search word travels in Base64. The single byte "h" encodes to "aA", padded to "aA==",
    // and the loop turns each '=' into %3D, giving "aA%3D%3D" for the path.
    std::string word = security::Base64::encodeURLSafe(std::string("h"));
    std::string escaped;
    for (char c : word)
        escaped += c == '=' ? std::string("%3D") : std::string(1, c);
    Json found =
        get("/mentions/get/v1/" + member_.token + "/0/" + escaped).json["mentionUserDtoList"];
    // Equality this time: the capital H of Hana matches the small letter, while the h inside
    // "Lirvane Shop" does not. A test that signs up another name beginning with H in this world
    // would break this.
    EXPECT_EQ(names(found), (std::set<std::string>{"Hana"}));
}

TEST_F(LocalServiceSeedWorldTest, ShopOffersWallpapersAndNoticesAreServed) {
    Json official = get("/trends/getOfficialRanking/v2r/0").json;
    // The product routes address a shop by its member identifier, read here from the official tab.
    const auto shop = std::to_string(
        foundation::json::integer(official["gridCelebrityDto"][0]["user"], "identifier"));
    Json products = get("/ridds/getProductList/v2/" + member_.token + "/" + shop + "/en/1")
                        .json["productItems"];
    // Collected as a set, so the order of the products and several of one type make no difference,
    // but a missing or an additional type does.
    std::set<std::int64_t> types;
    for (const auto& product : products)
        types.insert(foundation::json::integer(product, "productType"));
    // A lottery, a wallpaper, a filter and a questionnaire.
    EXPECT_EQ(types, (std::set<std::int64_t>{0, 1, 4, 6}));
    EXPECT_FALSE(
        get("/rewards/getPointGrantItemList/v1/" + member_.token + "/" + member_.uuid + "/en/1.0/1")
            .json["pointItems"]
            .empty());
    EXPECT_FALSE(get("/incentiveWallpapers/getAll/v1/" + member_.token)
                     .json["wallpaperGroupDtoList"]
                     .empty());
    // This route and the notices take no token, only the header.
    EXPECT_FALSE(get("/wallpapers/get/v1", kKeyed).json["wallpapers"].empty());
    EXPECT_FALSE(get("/notices/get/v1/en/0", kKeyed).json["notices"].empty());
}

TEST_F(LocalServiceSeedWorldTest, FollowingAMemberBringsTheirDeedsIntoTheNews) {
    // A member of its own, so that the follow does not alter what the other tests read for the
    // shared newcomer.
    Member reader = world_->signUp("Reader");
    Json candidates =
        get("/follows/getCandidateList/v1/" + reader.token + "/ios").json["candidates"];
    // Kept as text because the follow form takes the identifier as a string. It stays empty if
    // Hana is not offered, and the test stops there.
    std::string hana;
    for (const auto& candidate : candidates)
        if (candidate["displayName"] == "Hana")
            hana = foundation::json::string(candidate, "identifier");
    ASSERT_FALSE(hana.empty());
    ASSERT_TRUE(world_
                    ->post("/follows/follow/v2",
                           {{"token", reader.token}, {"userIdentifier", hana}, {"follow", "1"}})
                    .ok());
    // Nobody acts between the follow and these two reads, so the posts that show up were already
    // in the seeded world.
    EXPECT_FALSE(
        get("/news/getNotifications/v4/" + reader.token + "/1").json["notifications"].empty());
    EXPECT_FALSE(get("/timelines/feeds/v2/" + reader.token + "/0").json["posts"].empty());
}

// The suggested hashtags open with the entry the application takes for the newest posts,
// then the hashtags of the newest posts: a new post's hashtag comes first.
TEST_F(LocalServiceSeedWorldTest, SuggestedHashtagsOpenTheNewestPostsThenTheNewestHashtags) {
    // Reads the title from the application's own string files, so that the service's constants and
    // the application's texts cannot drift apart unnoticed: changing one without the other fails
    // here. A file that does not parse is replaced by a null value instead of reading an empty
    // optional.
    auto title = [](const char* language) {
        std::ifstream in(foundation::Bundle::main().resourcePath() / "strings" /
                         (std::string(language) + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        auto strings = foundation::json::parse(text.str());
        return "#" + foundation::json::string(strings.value_or(Json()), "SNS_LATEST_PHOTO_TITLE");
    };
    EXPECT_EQ(title("en"), localservice::StorageEndpoints::kNewestPostsEnglish);
    EXPECT_EQ(title("ja"), localservice::StorageEndpoints::kNewestPostsJapanese);

    Member poster = world_->signUp("Poster");
    // Only the word after the '#' is a hashtag of this post; "Fresh" and "today" are not. The post
    // stays in the shared world for the rest of the suite.
    ASSERT_TRUE(world_->postPhoto(poster, "Fresh #picnic today", R"({"mentionUsers":[]})").ok());
    Json hashtags = get("/lirvane-settings/JSON/ios/application_v2.json").json["hashtags"];
    // The "default" list opens with the English title and the "ja" list with the Japanese one.
    // What follows the title is checked alike in both.
    for (const auto& [language, newest] :
         {std::pair{"default", localservice::StorageEndpoints::kNewestPostsEnglish},
          std::pair{"ja", localservice::StorageEndpoints::kNewestPostsJapanese}}) {
        const Json& list = hashtags[language];
        // Room for the title, the new hashtag and at least one seeded hashtag, checked before
        // elements 0 and 1 are read.
        ASSERT_GE(list.size(), 3u) << list.dump();
        EXPECT_EQ(list[0], newest);
        EXPECT_EQ(list[1], "#picnic");
        // The seeded hashtags are still listed behind the new one. Their exact place is left open.
        EXPECT_NE(std::find(list.begin(), list.end(), Json("#cat")), list.end());
    }
}

// The same world every time: pictures byte for byte, and only an empty folder that asks
// for it is seeded.
TEST(LocalServiceSeedWorld, OnlyAnEmptyFolderIsSeededAndAlwaysTheSame) {
    auto first = testsupport::makeTemporaryFolder("seed-a");
    auto second = testsupport::makeTemporaryFolder("seed-b");
    auto empty = testsupport::makeTemporaryFolder("seed-empty");
    EXPECT_TRUE(localservice::SeedWorld::isEmptyFolder(first));
    // A folder that does not exist yet counts as empty, so a first start need not create it
    // beforehand.
    EXPECT_TRUE(localservice::SeedWorld::isEmptyFolder(first / "not-yet"));
    {
        // The inner scope ends the harnesses before the first folder is opened again below.
        Harness a(first, 1, true);
        Harness b(second, 1, true);
        // The first and the last photo and icon stand for the whole series.
        for (const char* file : {"photos/seed-photo-1.jpg", "photos/seed-photo-14.jpg",
                                 "icons/seed-icon-1.jpg", "icons/seed-icon-7.jpg"}) {
            // Opened as binary so that no line-end translation can alter the picture bytes on any
            // platform.
            std::ifstream x(first / file, std::ios::binary), y(second / file, std::ios::binary);
            std::stringstream bx, by;
            bx << x.rdbuf();
            by << y.rdbuf();
            // Needed beside the comparison: if neither folder had the file, both texts would be
            // empty and would compare equal.
            EXPECT_FALSE(bx.str().empty()) << file;
            EXPECT_EQ(bx.str(), by.str()) << file;
        }
        EXPECT_EQ(a.get("/trends/getNewPosts/v2r/0").json["newPosts"].size(), kSeededPosts);
        // An empty folder, but no request to seed it: the world has to stay without posts and
        // without a shop.
        Harness none(empty);
        EXPECT_TRUE(none.get("/trends/getNewPosts/v2r/0").json["newPosts"].empty());
        EXPECT_TRUE(none.get("/trends/getOfficialRanking/v2r/0").json["gridCelebrityDto"].empty());
    }
    // A second start of a world that is no longer empty adds nothing.
    EXPECT_FALSE(localservice::SeedWorld::isEmptyFolder(first));
    {
        Harness again(first, 1, true);
        // Seeding is requested again on a used folder. Had it run a second time, there would be 28
        // posts instead of 14.
        EXPECT_EQ(again.get("/trends/getNewPosts/v2r/0").json["newPosts"].size(), kSeededPosts);
        // The members are counted through the candidates of a fresh sign-up, who is not offered to
        // herself, so the count is the seeded seven alone.
        Member member = again.signUp("Late");
        EXPECT_EQ(again.get("/follows/getCandidateList/v1/" + member.token + "/ios")
                      .json["candidates"]
                      .size(),
                  kSeededMembers);
    }
    for (const auto& folder : {first, second, empty})
        std::filesystem::remove_all(folder);
}

}  // namespace
