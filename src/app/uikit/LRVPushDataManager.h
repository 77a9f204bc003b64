#pragma once

#include <optional>
#include <string>

namespace foundation {
template <class T>
class Shared;
}

// The URLs of push-contents pages: pages of the product's web site in its folder "howto",
// named by the push's "contentsUrl" value and localised by a "locale" query
// (<site>/howto/<page>.html?locale=<language>). Remembers the name of the last page for
// the usage log.
class LRVPushDataManager {
  public:
    static LRVPushDataManager& sharedHelper();

    // The page's URL; the name is escaped as one path segment. Remembers the name.
    std::string getPushContentsUrl(const std::string& pageName);
    // Remembers the page name of a push-contents URL (its third path component, without
    // ".html" and what follows); a URL with fewer components changes nothing.
    void setPushContentsUrl(const std::string& URL);
    const std::optional<std::string>& getPageName() const { return pageName_; }
    const std::string& getPushContentsUrlPrefix() const { return urlPrefix_; }

    const std::string& urlPrefix() const { return urlPrefix_; }
    void setUrlPrefix(std::string prefix) { urlPrefix_ = std::move(prefix); }
    const std::string& urlSuffix() const { return urlSuffix_; }
    void setUrlSuffix(std::string suffix) { urlSuffix_ = std::move(suffix); }
    const std::optional<std::string>& pageName() const { return pageName_; }
    void setPageName(std::optional<std::string> name) { pageName_ = std::move(name); }

  private:
    friend class foundation::Shared<LRVPushDataManager>;
    LRVPushDataManager();

    std::string urlPrefix_;
    std::string urlSuffix_;
    std::optional<std::string> pageName_;
};
