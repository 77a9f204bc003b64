/*
 * Supplies the inquiries by language from memory, from the archive in the caches folder or from
 * the file in the app bundle. inquiries() tries them in that order and stops at the first that has
 * something. reloadInquiriesWithCompletion fetches a newer file; a usable one replaces the list in
 * memory and is then archived for later starts. The downloaded and the bundled file share one
 * format and one parser, inquiriesFromJson.
 */
#include "app/account/LRVInquiryManager.h"

#include "app/account/LRVInquiry.h"
#include "app/service/CloudStorage.h"
#include "platform/foundation/ArchiveValue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/JSONRequestOperation.h"

LRVInquiryManager::LRVInquiryManager() {
    client_ = net::HTTPClient::clientWithBaseURL(jsonURL());
    client_->registerJSONRequestOperation();
}

LRVInquiryManager::~LRVInquiryManager() = default;

std::string LRVInquiryManager::jsonURLPath() {
    return "lirvane-settings/JSON/ios/inquiry.json";
}

std::string LRVInquiryManager::jsonURL() {
    return CloudStorage::URLForPath(jsonURLPath());
}

void LRVInquiryManager::reloadInquiriesWithCompletion(
    std::function<void()> completion, std::function<void(const foundation::Error&)> failure) {
    net::URLRequest request(jsonURL(), 30,
                            net::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    // weak_from_this gives an empty pointer unless a shared_ptr owns the manager; without such an
    // owner the answer is dropped and the completion does not run.
    std::weak_ptr<LRVInquiryManager> weak = weak_from_this();
    auto operation = net::JSONRequestOperation::JSONRequestOperationWithRequest(
        std::move(request),
        [weak, completion](const net::URLRequest&, const net::HTTPURLResponse&, const Json& json) {
            auto self = weak.lock();
            if (!self)
                return;
            Inquiries downloaded = inquiriesFromJson(json);
            // A file of another shape leaves the list (and its archive) to the next source.
            if (!downloaded.empty()) {
                // save() writes inquiries_, so the list has to be replaced first. A failed save
                // still leaves the new list in memory.
                self->inquiries_ = std::move(downloaded);
                self->save();
            }
            // Runs for an unusable file as well, so it means that the answer was handled and not
            // that the list changed.
            if (completion)
                completion();
        },
        [failure](const net::URLRequest&, const net::HTTPURLResponse*,
                  const foundation::Error& error, const Json&) {
            if (failure)
                failure(error);
        });
    operation->start();
}

const LRVInquiryManager::Inquiries& LRVInquiryManager::inquiries() {
    if (!inquiries_.empty())
        return inquiries_;
    if (loadArchiveInquiries())
        return inquiries_;
    // An empty result is not remembered, so the next call tries the files again.
    loadLocalInquiries();
    return inquiries_;
}

std::vector<std::shared_ptr<LRVInquiry>> LRVInquiryManager::inquiriesForCurrentLocale() {
    const Inquiries& all = inquiries();
    auto languages = foundation::Locale::preferredLanguages();
    // Only the first preferred language is tried before English: with fr and de preferred and no
    // fr in the list, en is taken even if de is there. A language present without entries gives an
    // empty list and no fallback.
    if (!languages.empty()) {
        if (auto found = all.find(languages.front()); found != all.end())
            return found->second;
    }
    if (auto english = all.find("en"); english != all.end())
        return english->second;
    return {};
}

bool LRVInquiryManager::save() {
    auto path = filePath();
    if (!path)
        return false;
    foundation::ArchiveValue::Dictionary root;
    for (const auto& [language, entries] : inquiries_)
        root[language] = foundation::ArchiveValue::objects(entries);
    return foundation::KeyedArchiver::archiveRootObject(foundation::ArchiveValue(std::move(root)),
                                                        *path);
}

bool LRVInquiryManager::loadArchiveInquiries() {
    auto path = filePath();
    if (!path)
        return false;
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(*path);
    const auto* members = root ? root->dictionary() : nullptr;
    if (!members)
        return false;
    Inquiries archived;
    // Members that are not arrays are left out; if none remains, the result is false and
    // inquiries() goes on to the bundled file.
    for (const auto& [language, value] : *members) {
        auto entries = value.objectsAs<LRVInquiry>();
        if (value.elements())
            archived[language] = std::move(entries);
    }
    if (archived.empty())
        return false;
    inquiries_ = std::move(archived);
    return true;
}

bool LRVInquiryManager::loadLocalInquiries() {
    auto path = foundation::Bundle::main().pathForResource("inquiry_formats", "json");
    if (!path)
        return false;
    auto text = foundation::FileManager::contentsAtPath(*path);
    if (!text)
        return false;
    auto json = foundation::json::parse(std::string(text->begin(), text->end()));
    if (!json)
        return false;
    // Not archived, so the bundled list does not take the place of a downloaded one on disk.
    inquiries_ = inquiriesFromJson(*json);
    return !inquiries_.empty();
}

LRVInquiryManager::Inquiries LRVInquiryManager::inquiriesFromJson(const Json& json) {
    Inquiries result;
    const Json* formats = foundation::json::get(json, "inquiryFormats");
    if (!formats || !formats->is_object())
        return result;
    for (const auto& [language, entries] : formats->items()) {
        if (!entries.is_array())
            continue;
        // Creates the key before the entries are checked: en with [{}, 3] gets one inquiry without
        // category, and en with [3] gets an empty list.
        auto& list = result[language];
        for (const auto& entry : entries) {
            if (auto inquiry = LRVInquiry::initWithDictionary(entry))
                list.push_back(std::move(inquiry));
        }
    }
    return result;
}

std::optional<std::filesystem::path> LRVInquiryManager::filePath() const {
    auto folder = foundation::Sandbox::caches() / "inquiry";
    std::error_code ec;
    // An existing folder is no error here. If it cannot be made, there is no path, and saving and
    // loading the archive both report false.
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    return folder / "inquiry.dat";
}

std::string LRVInquiryManager::mailBodyForInquiryCategory(const std::string& category,
                                                          const std::string& detail,
                                                          const std::string& supportBody) {
    std::string format = foundation::localizedString("INQUIRY_MAIL_FORMAT");
    // Getting the key itself back means there is no text for it; clearing it keeps the key out of
    // the mail.
    if (format == "INQUIRY_MAIL_FORMAT")
        format.clear();
    std::string filled = foundation::format(format, category, detail);
    return filled + supportBody;
}
