#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LRVAppToApp;
class LRVPointItem;

// Decides on the device whether an app-install offer counts: an application installed
// before its offer was first seen earns nothing, one installed afterwards does. The
// records live in Documents/.InternalAppToApp/Apps, one per application. Main thread.
class LRVAppToAppManager {
  public:
    using Item = std::shared_ptr<LRVPointItem>;
    using Path = std::filesystem::path;
    // Whether the system can open an address now.
    using CanOpenURL = std::function<bool(const std::string& url)>;

    // An app-install offer whose promoted application the system can open now.
    static bool isDownloadedApp(const LRVPointItem& item, const CanOpenURL& canOpenURL);
    static bool isAlreadyHaveApp(LRVPointItem& item, const CanOpenURL& canOpenURL);
    // The offers that may be shown, in order.
    static std::vector<Item> removeExceptedPointItems(const std::vector<Item>& items,
                                                      const CanOpenURL& canOpenURL);

    static std::shared_ptr<LRVAppToApp> appToAppFromDocumentWithAppId(const std::string& appId);
    // True when the record was written.
    static bool saveAppToAppFromPointItem(const LRVPointItem& item);
    // The record's file, its folders created; nothing for an identifier that is not one
    // plain file name.
    static std::optional<Path> filePathForAppToApp(const std::string& appId);
    static Path checkDirectoryComponents(const std::vector<std::string>& names,
                                         const Path& inDirectory);
};
