#pragma once

#include <string>

// Receives the mention ("id" + identifier) and hashtag links tapped in a user text; the
// screen decides what opens.
class URLLinkDelegate {
  public:
    virtual ~URLLinkDelegate() = default;
    virtual void openURL(const std::string& url) = 0;
};
