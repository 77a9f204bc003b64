/*
 * Opens the data folder with its SQLite database, looks after tokens, devices and records, and
 * turns rows into the JSON shown to a viewer. Posts pull in their newest comments, both pull in
 * the members they mention, and each of these embeds a user read through one shared column list,
 * so that list and userFromRow() must change together. The viewer's id, 0 for no one, decides the
 * fields that depend on who is looking. currentToken() calls renewToken() inside its own
 * transaction, so transaction() has to accept nested calls. The clock behind now() dates tokens,
 * records and devices alike.
 */
#include "ServiceWorld.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "RequestBody.h"
#include "Schema.h"
#include "ServiceError.h"
#include "ServiceRequest.h"
#include "StandInSecret.h"
#include "WaitingTotal.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Utf16.h"
#include "platform/kits/RandomToken.h"
#include "platform/security/AES128.h"
#include "platform/security/Base64.h"

namespace localservice {
namespace {

// A mention in a wire text is this pair around "id" and the member's number, as in
// <-{{->id12<-}}->; plainText() puts the display name in its place.
constexpr const char* kMentionOpen = "<-{{->";
constexpr const char* kMentionClose = "<-}}->";

}  // namespace

namespace {

// The folder holds every member's tokens, password hashes and mailed reset links: only its
// owner may enter it, whatever the umask, and so may the folders made on the way to it.
void makePrivateFolder(const std::filesystem::path& folder) {
    foundation::FileManager::createPrivateFolders(folder);
    std::filesystem::create_directories(folder);
    // The rights are replaced, not added to, so a folder that already existed with wider rights is
    // narrowed as well.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

// The database file is made before SQLite opens it, with the owner's rights only; SQLite
// gives its journal and shared-memory files the same rights.
std::string privateDatabaseFile(const std::filesystem::path& folder) {
    makePrivateFolder(folder);
    const auto path = folder / "world.sqlite";
    // Without O_TRUNC an existing database keeps its content, and O_NOFOLLOW makes the call fail
    // when the name itself is a symbolic link.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    ::close(fd);
    // Side files left by an earlier run get the same rights. They may be absent, so the error goes
    // into `ec` and does not stop the start.
    for (const char* side : {"-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::permissions(
            path.string() + side,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace, ec);
    }
    return path.string();
}

}  // namespace

// The database opens in the initializer list, and privateDatabaseFile() makes the folder on the
// way. It reads options_, which must therefore be declared before db_, since members are
// initialized in the order of their declaration. Any step that throws leaves no world behind.
ServiceWorld::ServiceWorld(Options options)
    : options_(std::move(options)), db_(privateDatabaseFile(options_.dataDirectory)) {
    makePrivateFolder(photoDirectory());
    makePrivateFolder(iconDirectory());
    makePrivateFolder(mailDirectory());
    Schema::migrate(db_);
    standIn_ = std::make_unique<StandInSecret>(options_.dataDirectory);
    waitingTotal_ = std::make_unique<WaitingTotal>(options_.maximumWaitingBytes);
}

// Defined where the headers of StandInSecret and WaitingTotal are included, since deleting through
// a unique_ptr needs the complete type.
ServiceWorld::~ServiceWorld() = default;

void ServiceWorld::writePrivateFile(const std::filesystem::path& path, std::string_view content) {
    // Written aside and renamed into place, so that a reader never sees half a file.
    const auto aside = path.string() + ".part";
    // The side file lies in the target's own folder, which keeps the rename within one filesystem.
    // One left by an interrupted run is emptied by O_TRUNC and used again.
    int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);
    std::size_t written = 0;
    // write() may take only part of the bytes, so each round goes on from `written`; a call
    // interrupted by a signal before writing anything is simply repeated.
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, or the loop could turn forever without progress. The side
        // file goes, and the target keeps its earlier content.
        if (n <= 0) {
            ::close(fd);
            ::unlink(aside.c_str());
            throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (::rename(aside.c_str(), path.c_str()) != 0) {
        ::unlink(aside.c_str());
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    }
}

double ServiceWorld::now() const {
    // A clock given in the options takes the place of the system's; both count seconds since 1970,
    // with fractions.
    if (options_.clock)
        return options_.clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The fraction is cut off and the date is in UTC: 59.9 gives "1970-01-01 00:00:59". gmtime_r fills
// the local `parts`, so threads do not share a buffer.
std::string ServiceWorld::dateText(double seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string ServiceWorld::baseURL() const {
    // The copy is made under the lock, so a caller keeps a whole URL even if setBaseURL() runs
    // right afterwards.
    std::lock_guard lock(baseURLMutex_);
    return baseURL_;
}

void ServiceWorld::setBaseURL(std::string url) {
    std::lock_guard lock(baseURLMutex_);
    baseURL_ = std::move(url);
}

std::filesystem::path ServiceWorld::photoDirectory() const {
    return options_.dataDirectory / "photos";
}

std::filesystem::path ServiceWorld::iconDirectory() const {
    return options_.dataDirectory / "icons";
}

std::filesystem::path ServiceWorld::mailDirectory() const {
    return options_.dataDirectory / "outbox";
}

// --- tokens -------------------------------------------------------------------------

std::int64_t ServiceWorld::authenticate(const ServiceRequest& request) {
    if (auto checked = std::exchange(request.checkedMember, std::nullopt))
        return *checked;
    // A request without a token fails in text() as a bad request, before any query runs.
    return memberForToken(request.text("token"), request);
}

// 0 means that the route captured no token. A captured token has to be valid, or authenticate()
// throws; a token among the query or form fields is not looked at here, and the viewer stays 0.
std::int64_t ServiceWorld::viewer(const ServiceRequest& request) {
    return request.captures.count("token") ? authenticate(request) : 0;
}

// The first column of the query must be the integer id; the list keeps the order of the rows, and
// no rows give an empty list.
std::vector<std::int64_t> ServiceWorld::ids(std::string_view sql,
                                            const std::vector<SqlValue>& parameters) {
    std::vector<std::int64_t> list;
    db_.run(sql, parameters, [&](const SqlRow& row) { list.push_back(row.integer(0)); });
    return list;
}

std::int64_t ServiceWorld::memberForToken(const std::string& token, const ServiceRequest& request,
                                          bool checkDevice) {
    std::optional<std::int64_t> member;
    double expires = 0;
    bool replaced = false;
    db_.run("SELECT member_id, expires, replaced FROM tokens WHERE token = ?", {token},
            [&](const SqlRow& row) {
                member = row.integer(0);
                expires = row.real(1);
                replaced = row.integer(2) != 0;
            });
    // A token whose member row is gone is refused like one that was never issued. This comes
    // before the expiry test, so an expired token of a missing member is unknown too.
    if (!member || replaced || !memberExists(*member))
        throw ServiceError(ServiceError::kTokenUnknown, "the token is not known");
    // The last moment is already too late: a token that expires at 1000 is refused when now() is
    // 1000.
    if (expires <= now())
        throw ServiceError(ServiceError::kTokenExpired, "the token has expired");
    // A request without the uuid header passes, and so does a uuid with no device row; the refusal
    // is for a device bound to someone else.
    if (auto uuid = checkDevice ? request.header("uuid") : std::nullopt) {
        auto bound = db_.integer("SELECT member_id FROM devices WHERE uuid = ?", {*uuid});
        if (bound && *bound != *member)
            throw ServiceError(ServiceError::kDeviceNotActivated,
                               "the device is activated for another member");
    }
    return *member;
}

// Answers the live token that lasts longest, or issues one when none is left. The lookup and the
// renewal share a transaction, and `token` is set at the end because renewToken() returns a string
// or throws.
std::string ServiceWorld::currentToken(std::int64_t member) {
    std::optional<std::string> token;
    db_.transaction([&] {
        token = db_.text(
            "SELECT token FROM tokens WHERE member_id = ? AND replaced = 0 AND expires > ? "
            "ORDER BY expires DESC LIMIT 1",
            {member, now()});
        if (!token)
            token = renewToken(member);
    });
    return *token;
}

// All tokens of the member go, live ones included, so every other program using one must get the
// new token. Deleting and inserting in one transaction keeps a failed insert from leaving the
// member with none.
std::string ServiceWorld::renewToken(std::int64_t member) {
    std::string token = kits::RandomToken::hex(20);
    db_.transaction([&] {
        // A replaced token is refused as an unknown one is: it is dropped rather than kept
        // marked, so that renewing again and again cannot grow the world.
        db_.run("DELETE FROM tokens WHERE member_id = ?", {member});
        db_.run("INSERT INTO tokens(token, member_id, expires) VALUES(?, ?, ?)",
                {token, member, now() + options_.tokenLifetimeSeconds});
    });
    return token;
}

// The bounds hold for each kind by itself. Sums run from the newest row down: bodies of 40, 50 and
// 30 bytes, newest first, give 40, 90 and 120, so under a bound of 100 the third row and all older
// ones go. The cast to BLOB makes LENGTH count bytes, not characters. A single body above the byte
// bound is removed in the same transaction that stored it.
void ServiceWorld::keepRecords(const std::string& kind, const std::vector<std::string>& bodies) {
    db_.transaction([&] {
        for (const auto& body : bodies)
            db_.run("INSERT INTO records(kind, body, created) VALUES(?, ?, ?)",
                    {kind, body, now()});
        // The newest record past either bound, and every older one, go.
        auto oldest = db_.integer(
            "SELECT id FROM (SELECT id, SUM(LENGTH(CAST(body AS BLOB))) OVER (ORDER BY id DESC) "
            "AS bytes, ROW_NUMBER() OVER (ORDER BY id DESC) AS newer FROM records WHERE kind = ?) "
            "WHERE bytes > ? OR newer > ? ORDER BY id DESC LIMIT 1",
            {kind, kRecordBytesKept, kRecordsKept});
        // Empty while both bounds hold; then nothing is deleted.
        if (oldest)
            db_.run("DELETE FROM records WHERE kind = ? AND id <= ?", {kind, *oldest});
    });
}

// The rows stay, so memberForToken() answers that the token has expired, where a deleted one would
// be unknown. currentToken() passes over them and issues a new one.
void ServiceWorld::expireTokens(std::int64_t member) {
    db_.run("UPDATE tokens SET expires = ? WHERE member_id = ?", {now() - 1, member});
}

// Encrypts the time in whole seconds, a comma and the value: "abc" at 1000 becomes "1000,abc"
// before encryption. If encryption fails the result is an empty string, not an error.
std::string ServiceWorld::wrap(const std::string& value, const std::string& key) const {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%ld", static_cast<long>(now()));
    return security::AES128::encryptToBase64(std::string(stamp) + "," + value, key).value_or("");
}

// Answers what stands before the first comma, so for a text made by wrap() that is the time stamp
// and not the value: "1000,abc" gives "1000". A failed decryption, a missing comma or an empty
// first field gives nothing.
std::optional<std::string> ServiceWorld::unwrapFirstField(const std::string& base64,
                                                          const std::string& key) const {
    auto plain = security::AES128::decryptFromBase64(base64, key);
    if (!plain)
        return std::nullopt;
    std::string text(plain->begin(), plain->end());
    auto comma = text.find(',');
    if (comma == std::string::npos || comma == 0)
        return std::nullopt;
    return text.substr(0, comma);
}

// Inserts the device or updates the row with the same uuid; the parameter wins over the header.
// What the request leaves out is passed as null, and COALESCE then keeps the stored column. A call
// without a member thus leaves an existing binding alone, while a call with one moves the device
// to that member.
void ServiceWorld::bindDevice(const ServiceRequest& request, std::optional<std::int64_t> member) {
    auto uuid = request.parameter("uuid");
    if (!uuid)
        uuid = request.header("uuid");
    if (!uuid || uuid->empty())
        throw ServiceError(ServiceError::kBadRequest, "missing uuid");
    // A device is recorded without credentials: what it may leave is bounded.
    const std::pair<const char*, std::size_t> longest[] = {{"deviceToken", kLongestDeviceToken},
                                                           {"locale", kLongestDeviceWord},
                                                           {"os", kLongestDeviceWord}};
    // The limits count bytes, not characters, and are checked ahead of the write, so a refused
    // request changes nothing.
    if (uuid->size() > kLongestDeviceUUID)
        throw ServiceError(ServiceError::kBadRequest, "uuid is too long");
    for (const auto& [name, most] : longest) {
        if (request.has(name) && request.text(name).size() > most)
            throw ServiceError(ServiceError::kBadRequest, std::string(name) + " is too long");
    }
    SqlValue bound = member ? SqlValue(*member) : SqlValue(nullptr);
    db_.run(
        "INSERT INTO devices(uuid, device_token, locale, os, member_id, updated) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(uuid) DO UPDATE SET "
        "device_token = COALESCE(?2, device_token), locale = COALESCE(?3, locale), "
        "os = COALESCE(?4, os), member_id = COALESCE(?5, member_id), updated = ?6",
        {*uuid,
         request.has("deviceToken") ? SqlValue(request.text("deviceToken")) : SqlValue(nullptr),
         request.has("locale") ? SqlValue(request.text("locale")) : SqlValue(nullptr),
         request.has("os") ? SqlValue(request.text("os")) : SqlValue(nullptr), bound, now()});
}

// --- members ------------------------------------------------------------------------

bool ServiceWorld::memberExists(std::int64_t member) {
    return db_.integer("SELECT 1 FROM members WHERE id = ?", {member}).has_value();
}

void ServiceWorld::requireMember(std::int64_t member) {
    if (!memberExists(member))
        throw ServiceError(ServiceError::kUserNotFound, "no such user");
}

// Looks in one direction only: isBlocked(3, 5) asks whether 3 blocks 5, and a block of 3 by 5 does
// not count.
bool ServiceWorld::isBlocked(std::int64_t blocker, std::int64_t blocked) {
    return db_
        .integer("SELECT 1 FROM blocks WHERE blocker_id = ? AND blocked_id = ?", {blocker, blocked})
        .has_value();
}

std::string ServiceWorld::photoURL(const std::string& file) const {
    return baseURL() + "/photos/" + file;
}

std::string ServiceWorld::iconURL(std::int64_t member, const std::string& file) const {
    // No file name means no icon, and the empty text tells the client so; otherwise it would get a
    // URL that ends in "/icons/".
    if (file.empty())
        return "";
    return baseURL() + "/icons/" + file;
}

std::string ServiceWorld::premiumsURL(std::int64_t seller) const {
    return baseURL() + "/shops/" + std::to_string(seller) + "/premiums";
}

// A member `m` as a viewer (parameter ?2) sees it: the columns userFromRow reads, in order. A
// member who blocks the viewer shows the viewer no posts (the user feed is empty), and counts
// none either.
#define LOCALSERVICE_USER_COLUMNS                                                         \
    "m.id, m.display_name, m.lirvane_id, m.open_lirvane_id_type, m.description, m.icon, " \
    "m.user_type, "                                                                       \
    "(SELECT COUNT(*) FROM follows WHERE followee_id = m.id), "                           \
    "(SELECT COUNT(*) FROM follows WHERE follower_id = m.id), "                           \
    "(SELECT COUNT(*) FROM posts WHERE member_id = m.id AND deleted = 0 AND NOT EXISTS("  \
    "SELECT 1 FROM blocks WHERE blocker_id = m.id AND blocked_id = ?2)), "                \
    "(SELECT COUNT(*) FROM likes WHERE member_id = m.id AND comment_id = 0), "            \
    "EXISTS(SELECT 1 FROM follows WHERE follower_id = ?2 AND followee_id = m.id), "       \
    "EXISTS(SELECT 1 FROM blocks WHERE blocker_id = ?2 AND blocked_id = m.id)"

// `first` is the index of m.id in the row, because the queries put their own columns ahead of the
// shared list: none in userJSON(), 6 in commentJSONs(), 9 in postJSON(). A column added ahead of
// the list changes the number at that call, and one added inside the list shifts the offsets
// below.
Json ServiceWorld::userFromRow(const SqlRow& row, int first, std::int64_t viewer) const {
    // A member gone from under a comment or post (left-joined) is shown as no one.
    if (row.isNull(first))
        return Json::object();
    const std::int64_t member = row.integer(first);
    auto column = [first](int i) { return first + i; };
    Json u = Json::object();
    u["identifier"] = member;
    u["displayName"] = row.text(column(1));
    // Shown when the member has opened it to others or is the one looking; in other cases the key
    // is left out altogether, not set to null.
    if (!row.isNull(column(2)) && (row.integer(column(3)) != 0 || viewer == member))
        u["lirvaneId"] = row.text(column(2));
    u["description"] = row.text(column(4));
    std::string icon = row.isNull(column(5)) ? "" : iconURL(member, row.text(column(5)));
    u["iconFile"] = icon;
    u["iconFileFullsize"] = std::move(icon);
    u["userType"] = row.integer(column(6));
    // A seller's products link to the rules of applying for them.
    if (row.integer(column(6)) == kSellerType)
        u["shopPremiumsUrl"] = premiumsURL(member);
    u["followerCount"] = row.integer(column(7));
    u["followsCount"] = row.integer(column(8));
    u["photosCount"] = row.integer(column(9));
    u["likePhotosCount"] = row.integer(column(10));
    u["follow"] = row.integer(column(11));
    u["block"] = row.integer(column(12));
    return u;
}

// The member is bound as ?1 and the viewer as ?2, the number the shared columns rely on. An
// unknown id leaves the result empty.
std::optional<Json> ServiceWorld::userJSON(std::int64_t member, std::int64_t viewer) {
    std::optional<Json> user;
    db_.run("SELECT " LOCALSERVICE_USER_COLUMNS " FROM members m WHERE m.id = ?1", {member, viewer},
            [&](const SqlRow& row) { user = userFromRow(row, 0, viewer); });
    return user;
}

// Ids without a member row are passed over, so the list can be shorter than `members`; the order
// stays and repeated ids are repeated.
Json ServiceWorld::userJSONs(const std::vector<std::int64_t>& members, std::int64_t viewer) {
    Json list = Json::array();
    for (auto member : members) {
        if (auto user = userJSON(member, viewer))
            list.push_back(std::move(*user));
    }
    return list;
}

// Holds the phone hash and the tokens of linked accounts, which userFromRow() leaves out of what
// other members see. An unknown member gives an empty object.
Json ServiceWorld::settingsJSON(std::int64_t member) {
    Json settings = Json::object();
    db_.run(
        "SELECT display_name, description, icon, phone_hash, lirvane_id, open_lirvane_id_type, "
        "push_like, push_comment, push_follow, facebook_id, facebook_token, facebook_name, "
        "twitter_id, twitter_token, twitter_token_secret, twitter_name, twitter_screen_name "
        "FROM members WHERE id = ?",
        {member}, [&](const SqlRow& row) {
            // A null column becomes a JSON null, so its key is still there; a missing icon becomes
            // an empty text instead.
            auto optional = [&](int column) {
                return row.isNull(column) ? Json() : Json(row.text(column));
            };
            settings["displayName"] = row.text(0);
            settings["description"] = row.text(1);
            std::string icon = row.isNull(2) ? "" : iconURL(member, row.text(2));
            settings["iconFile"] = icon;
            settings["iconFileFullsize"] = icon;
            settings["phoneNumber"] = optional(3);
            settings["lirvaneId"] = optional(4);
            settings["openLirvaneIdType"] = row.integer(5);
            settings["pushLikeType"] = row.integer(6);
            settings["pushCommentType"] = row.integer(7);
            settings["pushFollowType"] = row.integer(8);
            settings["facebookId"] = optional(9);
            settings["facebookToken"] = optional(10);
            settings["facebookName"] = optional(11);
            settings["twitterId"] = optional(12);
            settings["twitterToken"] = optional(13);
            settings["twitterTokenSecret"] = optional(14);
            settings["twitterName"] = optional(15);
            settings["twitterScreenName"] = optional(16);
        });
    return settings;
}

// Names of tables and columns cannot be bound as parameters, so `table` and `key` are pasted into
// the SQL and must be fixed names, as the literals of both callers are. Only the id is bound.
Json ServiceWorld::mentionUsersOf(const char* table, const char* key, std::int64_t id,
                                  std::int64_t viewer) {
    // Ordered here rather than by SQLite, whose sorter costs more than the few rows it
    // would sort.
    std::vector<std::pair<std::int64_t, std::int64_t>> mentions;
    db_.run(std::string("SELECT position, member_id FROM ") + table + " WHERE " + key + " = ?",
            {id},
            [&](const SqlRow& row) { mentions.emplace_back(row.integer(0), row.integer(1)); });
    // Pairs compare by position first and by member id when positions are equal.
    std::sort(mentions.begin(), mentions.end());
    std::vector<std::int64_t> members;
    members.reserve(mentions.size());
    for (const auto& mention : mentions)
        members.push_back(mention.second);
    return userJSONs(members, viewer);
}

// Gives one page, newest first, of the comments whose id is less than `below`. With comments 1 to
// 9, below 7 and count 3 give 6, 5 and 4; passing 4 next gives 3, 2 and 1. Deleted comments do not
// use up the count.
Json ServiceWorld::commentJSONs(std::int64_t post, std::int64_t below, std::int64_t count,
                                std::int64_t viewer) {
    // Each comment with its writer in one row; the mentions are looked up only for the
    // comments that have any.
    struct Entry {
        Json json;
        std::int64_t identifier;
        bool mentions;
    };
    // The rows are collected first, and the mention queries run once this query has ended, not
    // from inside its callback.
    std::vector<Entry> entries;
    db_.run(
        "SELECT c.id, c.text, c.created, c.like_count, "
        "EXISTS(SELECT 1 FROM likes l WHERE l.comment_id = c.id AND l.member_id = ?2), "
        "EXISTS(SELECT 1 FROM comment_mentions WHERE comment_id = c.id), " LOCALSERVICE_USER_COLUMNS
        " FROM comments c LEFT JOIN members m ON m.id = c.member_id "
        "WHERE c.post_id = ?1 AND c.deleted = 0 AND c.id < ?3 ORDER BY c.id DESC LIMIT ?4",
        {post, viewer, below, count}, [&](const SqlRow& row) {
            Json c = Json::object();
            c["identifier"] = row.integer(0);
            c["comment"] = row.text(1);
            c["created"] = dateText(row.real(2));
            c["likeCount"] = row.integer(3);
            c["myLike"] = row.integer(4);
            c["user"] = userFromRow(row, 6, viewer);
            entries.push_back({std::move(c), row.integer(0), row.integer(5) != 0});
        });
    Json list = Json::array();
    list.get_ref<Json::array_t&>().reserve(entries.size());
    for (auto& entry : entries) {
        entry.json["mentionUsers"] =
            entry.mentions
                ? mentionUsersOf("comment_mentions", "comment_id", entry.identifier, viewer)
                : Json::array();
        list.push_back(std::move(entry.json));
    }
    return list;
}

// INT64_MAX puts no bound on the ids, so the query takes the newest rows, and reversing puts them
// in reading order: of comments 1 to 5 the newest three come as 5, 4, 3 and leave as 3, 4, 5.
Json ServiceWorld::commentsOfPost(std::int64_t post, std::int64_t viewer, int newest) {
    Json list = commentJSONs(post, INT64_MAX, newest, viewer);
    auto& entries = list.get_ref<Json::array_t&>();
    std::reverse(entries.begin(), entries.end());
    return list;
}

// An unknown or deleted post gives nothing. A like with comment_id 0 belongs to the post itself
// and one with another id to a comment, so myLike has to ask for 0.
std::optional<Json> ServiceWorld::postJSON(std::int64_t post, std::int64_t viewer) {
    std::optional<Json> result;
    bool mentions = false;
    db_.run(
        "SELECT p.id, p.text, p.photo, p.created, p.like_count, p.comment_count, p.view_count, "
        "EXISTS(SELECT 1 FROM likes l WHERE l.post_id = p.id AND l.comment_id = 0 "
        "AND l.member_id = ?2), EXISTS(SELECT 1 FROM post_mentions WHERE post_id = "
        "p.id), " LOCALSERVICE_USER_COLUMNS
        " FROM posts p LEFT JOIN members m ON m.id = p.member_id WHERE p.id = ?1 AND p.deleted = 0",
        {post, viewer}, [&](const SqlRow& row) {
            Json p = Json::object();
            p["identifier"] = row.integer(0);
            // The client shows the entry at index 1 and grids the one at index 0; this
            // service keeps one size of each photo, so both name it.
            const std::string url = photoURL(row.text(2));
            p["photos"] = Json::array({url, url});
            p["created"] = dateText(row.real(3));
            p["likeCount"] = row.integer(4);
            p["commentsCount"] = row.integer(5);
            p["viewCount"] = row.integer(6);
            p["myLike"] = row.integer(7);
            p["shareURL"] = baseURL() + "/p/" + std::to_string(row.integer(0));
            p["mentionText"] = row.text(1);
            p["user"] = userFromRow(row, 9, viewer);
            // Carried out of the callback so that the second query runs only for a post that has
            // mentions.
            mentions = row.integer(8) != 0;
            result = std::move(p);
        });
    // What follows needs further queries, so it waits until the row is read and is skipped when
    // there is none. `text` is made from mentionText, with names in place of the markers.
    if (!result)
        return std::nullopt;
    (*result)["text"] = plainText((*result)["mentionText"].get_ref<const std::string&>());
    (*result)["mentionUsers"] =
        mentions ? mentionUsersOf("post_mentions", "post_id", post, viewer) : Json::array();
    (*result)["comments"] = commentsOfPost(post, viewer, 3);
    return result;
}

#undef LOCALSERVICE_USER_COLUMNS

// Posts that are deleted or unknown drop out, so a page can hold fewer entries than ids.
Json ServiceWorld::postJSONs(const std::vector<std::int64_t>& posts, std::int64_t viewer) {
    Json list = Json::array();
    for (auto post : posts) {
        if (auto p = postJSON(post, viewer))
            list.push_back(std::move(*p));
    }
    return list;
}

// --- texts --------------------------------------------------------------------------

std::vector<std::int64_t> ServiceWorld::mentionedMembers(const std::string& mentionJSON) {
    // Keeps the order of first appearance: ids 7, 7, 999 and 8 give 7 and 8 when there is no
    // member 999.
    std::vector<std::int64_t> members;
    auto value = RequestBody::parseJSON(mentionJSON);
    if (!value)
        throw ServiceError(ServiceError::kBadRequest, "mentionUserIds is not JSON");
    const Json* list = foundation::json::get(*value, "mentionUsers");
    // JSON without the list means that no one is mentioned, while a text that is not JSON is
    // refused above.
    if (!foundation::json::isArray(list))
        return members;
    for (const Json& entry : *list) {
        auto id = foundation::json::numberFromValue(foundation::json::get(entry, "identifier"));
        if (!id)
            continue;
        auto member = static_cast<std::int64_t>(*id);
        // At most 50 different members are kept; further ones are passed over without an error. A
        // repeated id is found in the list first and costs no query.
        if (std::find(members.begin(), members.end(), member) == members.end() &&
            memberExists(member) && members.size() < 50)
            members.push_back(member);
    }
    return members;
}

// Copies what lies between mentions and puts in the name the member has now: "Hi
// <-{{->id12<-}}->!" gives "Hi Ann!" when member 12 is called Ann. A closed mention that has
// another kind of key, or names no known member, vanishes from the text.
std::string ServiceWorld::plainText(const std::string& wireText) {
    std::string out;
    std::size_t position = 0;
    const std::string open = kMentionOpen;
    const std::string close = kMentionClose;
    while (position < wireText.size()) {
        auto start = wireText.find(open, position);
        if (start == std::string::npos)
            break;
        auto end = wireText.find(close, start + open.size());
        // An opening mark that is never closed is no mention: the loop ends, and the rest is
        // copied with the mark in it.
        if (end == std::string::npos)
            break;
        out += wireText.substr(position, start - position);
        std::string key = wireText.substr(start + open.size(), end - start - open.size());
        if (foundation::text::hasPrefix(key, "id")) {
            if (auto id = ServiceRequest::parseInteger(key.substr(2))) {
                if (auto name = db_.text("SELECT display_name FROM members WHERE id = ?", {*id}))
                    out += *name;
            }
        }
        position = end + close.size();
    }
    // Adds the text after the last mention, or the whole text if there was none. substr() accepts
    // a position equal to the size and throws beyond it, hence the min.
    out += wireText.substr(std::min(position, wireText.size()));
    return out;
}

std::vector<std::string> ServiceWorld::hashtags(const std::string& text) {
    // Compiled on the first call and kept for later ones; the language makes this initialization
    // run once even when threads arrive together.
    static const foundation::Regex expression = [] {
        foundation::RegexOptions options;
        options.caseInsensitive = true;
        // Letters, marks and numbers make up a tag, so anything else ends it: "#sea_side" gives
        // "#sea".
        return *foundation::Regex::make("([#＃][\\p{L}\\p{M}\\p{N}]{1,128})", options);
    }();
    std::vector<std::string> tags;
    for (const auto& match : expression.matches(text)) {
        auto tag = foundation::utf16::substring(text, match.range());
        // The full-width sign takes three bytes in UTF-8 and is exchanged for a plain one, so that
        // both spellings of a tag come out the same.
        if (foundation::text::hasPrefix(tag, "＃")) {
            tag.erase(0, std::string("＃").size());
            tag.insert(0, 1, '#');
        }
        // The comparison is exact, so "#Sea" and "#sea" both stay, while a second "#sea" is
        // dropped.
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    }
    return tags;
}

std::size_t ServiceWorld::characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are not
        // counted: "é" as C3 A9 counts once. A letter with a separate combining mark counts as
        // two.
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

}  // namespace localservice
