#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Where a tapped link in a notice's body goes: an address under the site's push-contents
// prefix opens that page in the application, any other goes to the desktop's opener, and
// none loads in place. Loads that are not a tapped link go on.
class NoticeBodyLinks {
  public:
    // What a body's links reach.
    class Links {
      public:
        virtual ~Links() = default;
        // The address prefix of the site's push-contents pages; empty when there is none.
        virtual std::string pushContentsPrefix() = 0;
        // The push-contents page a link opens, kept for the page and its stamp.
        virtual void setPushContentsURL(const std::string& url) = 0;
        // The name of that page, as the stamp of its showing records it.
        virtual std::optional<std::string> pushContentsPageName() = 0;
        // Any other link: the desktop opens what it may (http, https, mailto).
        virtual void openOutside(const std::string& url) = 0;
    };

    explicit NoticeBodyLinks(std::shared_ptr<Links> links);

    // Only an address that starts with the prefix: a prefix somewhere inside another address
    // is not one.
    bool isPushContentsLink(const std::string& url) const;
    // True when the load goes on in place. A push-contents link is kept and handed to
    // `openPushContents`.
    bool shouldStartLoad(const std::string& url, bool linkClicked,
                         const std::function<void(const std::string&)>& openPushContents) const;

  private:
    std::shared_ptr<Links> links_;
};
