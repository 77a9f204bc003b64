#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace foundation {
struct Error;
}
namespace net {
class HTTPClient;
}
class LRVInquiry;

// The inquiry categories of the support mail per language: downloaded from the settings
// storage ("storage.baseURL" + "/lirvane-settings/JSON/ios/inquiry.json"), kept in the
// archive Caches/inquiry/inquiry.dat, and read from the resource "inquiry_formats.json"
// until a download has landed. Each inquiry screen makes its own manager (in a shared
// pointer: a download that answers after the manager has gone is dropped).
class LRVInquiryManager : public std::enable_shared_from_this<LRVInquiryManager> {
  public:
    using Inquiries = std::map<std::string, std::vector<std::shared_ptr<LRVInquiry>>>;

    LRVInquiryManager();
    ~LRVInquiryManager();

    const std::shared_ptr<net::HTTPClient>& HTTPClient() const { return client_; }

    // Downloads the file (30 s, no caches): on success the list, saved to the archive; on
    // failure the failure handler, the list unchanged.
    void reloadInquiriesWithCompletion(std::function<void()> completion,
                                       std::function<void(const foundation::Error&)> failure);
    // The downloaded list, else the archive, else the resource.
    const Inquiries& inquiries();
    // The entries of the first preferred language, else those of "en".
    std::vector<std::shared_ptr<LRVInquiry>> inquiriesForCurrentLocale();
    // Archives the list; false without a path or when writing fails.
    bool save();
    bool loadArchiveInquiries();
    bool loadLocalInquiries();
    // Each language of "inquiryFormats" with its entries in order; an entry that is no
    // dictionary, or a language whose value is no array, is skipped.
    static Inquiries inquiriesFromJson(const nlohmann::json& json);
    // Caches/inquiry/inquiry.dat (its folder made when missing); none when it cannot be.
    std::optional<std::filesystem::path> filePath() const;
    static std::string jsonURLPath();
    static std::string jsonURL();

    // The filled "INQUIRY_MAIL_FORMAT", then `supportBody` (the device lines, a space and
    // the account's recovery information).
    static std::string mailBodyForInquiryCategory(const std::string& category,
                                                  const std::string& detail,
                                                  const std::string& supportBody);

  private:
    std::shared_ptr<net::HTTPClient> client_;
    Inquiries inquiries_;
};
