#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Database.h"
#include "platform/foundation/Json.h"

namespace localservice {

class ServiceRequest;
class StandInSecret;
class WaitingTotal;

// The local world's state: one SQLite file and the folders of stored photos and icons
// under the data folder, the members' tokens and the JSON forms of users, posts and
// comments as the application reads them. Every handler reaches the state through it.
class ServiceWorld {
  public:
    struct Options {
        std::filesystem::path dataDirectory;
        double tokenLifetimeSeconds = 30 * 24 * 3600;
        // Seconds since 1970; the real clock when unset.
        std::function<double()> clock;
        // What waiting requests may hold together (WaitingTotal).
        std::size_t maximumWaitingBytes = 256 * 1024 * 1024;
    };

    explicit ServiceWorld(Options options);
    ~ServiceWorld();

    Database& db() { return db_; }
    double now() const;
    // "yyyy-MM-dd HH:mm:ss" in GMT, the service's date form.
    static std::string dateText(double seconds);

    // "http://127.0.0.1:<port>", known once the server listens.
    std::string baseURL() const;
    void setBaseURL(std::string url);

    const std::filesystem::path& dataDirectory() const { return options_.dataDirectory; }
    std::filesystem::path photoDirectory() const;
    std::filesystem::path iconDirectory() const;
    std::filesystem::path mailDirectory() const;
    // The stand-in networks' secret, kept in the data folder.
    const StandInSecret& standIn() const { return *standIn_; }
    // What the requests waiting at the gate and for the decode budget hold together.
    WaitingTotal& waitingTotal() { return *waitingTotal_; }
    // Writes a file that only the owner may read (the data folder's files all are).
    static void writePrivateFile(const std::filesystem::path& path, std::string_view content);

    // --- tokens ---------------------------------------------------------------------
    // The member a token belongs to. Unknown or replaced token: err.037; expired:
    // err.032; a device bound to another member (the "UUID" header): err.045.
    std::int64_t memberForToken(const std::string& token, const ServiceRequest& request,
                                bool checkDevice = true);
    // The member of the request's "token" (a path capture or a parameter).
    std::int64_t authenticate(const ServiceRequest& request);
    // The reader of a path with or without a token segment (the "r" forms of the paths
    // are read by device-only users): 0 for a device-only user.
    std::int64_t viewer(const ServiceRequest& request);

    // The first column of every row, as identifiers.
    std::vector<std::int64_t> ids(std::string_view sql, const std::vector<SqlValue>& parameters);
    // Lists of posts and users come in pages of this many entries.
    static constexpr std::int64_t kListPage = 30;
    // The member's usable token, issuing one when none is.
    std::string currentToken(std::int64_t member);
    // Replaces every token of the member by a new one.
    std::string renewToken(std::int64_t member);
    // Makes a token expire at once (tests and tools).
    void expireTokens(std::int64_t member);

    // The token cipher: "<timestamp>,<value>" enciphered under `key` (a text of which the
    // first 16 bytes are the AES key), as standard Base64.
    std::string wrap(const std::string& value, const std::string& key) const;
    // The first field of a payload the application enciphered as "<value>,<timestamp>".
    std::optional<std::string> unwrapFirstField(const std::string& base64,
                                                const std::string& key) const;

    // Binds a device to a member (activation, login) and records what it sent: its UUID
    // (at most kLongestDeviceUUID bytes), push token (kLongestDeviceToken), locale and system
    // (kLongestDeviceWord each); longer ones are refused.
    void bindDevice(const ServiceRequest& request, std::optional<std::int64_t> member);
    static constexpr std::size_t kLongestDeviceUUID = 128;
    static constexpr std::size_t kLongestDeviceToken = 256;
    static constexpr std::size_t kLongestDeviceWord = 64;

    // --- records ----------------------------------------------------------------------
    // Appends what a caller without credentials reported (deliveries, usage stamps) to the
    // records of `kind`, in one transaction, and keeps only the newest of that kind: at most
    // kRecordsKept records and kRecordBytesKept bytes, so that no caller can grow the world.
    void keepRecords(const std::string& kind, const std::vector<std::string>& bodies);
    static constexpr std::int64_t kRecordsKept = 1000;
    static constexpr std::int64_t kRecordBytesKept = 1024 * 1024;

    // --- members --------------------------------------------------------------------
    // The user type of a shop (1 is a member, 2 the official account).
    static constexpr std::int64_t kSellerType = 3;
    bool memberExists(std::int64_t member);
    void requireMember(std::int64_t member);
    bool isBlocked(std::int64_t blocker, std::int64_t blocked);

    // --- JSON views -------------------------------------------------------------------
    // A user as `viewer` (0: a device-only user) sees it; nullopt for an unknown id.
    std::optional<Json> userJSON(std::int64_t member, std::int64_t viewer);
    Json userJSONs(const std::vector<std::int64_t>& members, std::int64_t viewer);
    // The member's own settings ("settings" of the settings answers and the login).
    Json settingsJSON(std::int64_t member);
    std::optional<Json> postJSON(std::int64_t post, std::int64_t viewer);
    Json postJSONs(const std::vector<std::int64_t>& posts, std::int64_t viewer);
    // The comments of a post below the identifier `below`, newest first, at most `count`.
    Json commentJSONs(std::int64_t post, std::int64_t below, std::int64_t count,
                      std::int64_t viewer);
    std::string photoURL(const std::string& file) const;
    std::string iconURL(std::int64_t member, const std::string& file) const;
    // The page of a seller's applicant guidelines (the shops' endpoints serve it).
    std::string premiumsURL(std::int64_t seller) const;

    // --- texts ----------------------------------------------------------------------
    // The members a mention JSON names ({"mentionUsers":[{"identifier":N}]}), unknown
    // identifiers dropped, each once.
    std::vector<std::int64_t> mentionedMembers(const std::string& mentionJSON);
    // The wire text with every mention marker replaced by the member's display name.
    std::string plainText(const std::string& wireText);
    // The hashtags of a text ("#sunset"), each once, in order.
    static std::vector<std::string> hashtags(const std::string& text);
    // Unicode characters of a text (code points).
    static std::size_t characterCount(const std::string& text);

  private:
    // The user a row's columns from `first` on describe (see userJSON's statement).
    Json userFromRow(const SqlRow& row, int first, std::int64_t viewer) const;
    Json commentsOfPost(std::int64_t post, std::int64_t viewer, int newest);
    Json mentionUsersOf(const char* table, const char* key, std::int64_t id, std::int64_t viewer);

    Options options_;
    Database db_;
    std::unique_ptr<StandInSecret> standIn_;
    std::unique_ptr<WaitingTotal> waitingTotal_;
    mutable std::mutex baseURLMutex_;
    std::string baseURL_;
};

}  // namespace localservice
