#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/TextStyle.h"

namespace ui {
class ViewController;
}

// Links in user texts: opening one in the common web page screen after an online check,
// the online check itself (which blocks the caller for up to 3 seconds), the clean-up
// that sets a link apart from the word before it, and the height of such a text.
//
// Settings: the product's web site ("site.baseURL") and the page the online check asks
// for ("site.probeURL", the site itself by default).
class URLLinkManager {
  public:
    static constexpr double kProbeTimeout = 3.0;

    // The common web page screen pushed on `viewController`'s navigation stack, or the
    // "page cannot be shown" alert when the site cannot be reached.
    static void showURLLinkWebView(const std::shared_ptr<ui::ViewController>& viewController,
                                   const std::string& withURL);
    // Asks the site for a page and waits for the answer; the callback of the outcome runs
    // on the main queue afterwards.
    static void isConnectedToInternetWhenYES(std::function<void()> whenYES,
                                             std::function<void()> WhenNO);
    static void checkOnLine(std::function<void()> whenYES,
                            std::function<void(const foundation::Error& error)> WhenNO);

    // Trimmed, with "http://" and "https://" links set apart by one blank.
    static std::string getStringForAttributedString(const std::optional<std::string>& text);
    static graphics::AttributedString getAttributedString(const std::optional<std::string>& text);
    static float getLinkLabelHeight(const std::optional<std::string>& text, double WithFontSize,
                                    graphics::LineBreakMode WithLineBreakMode, double WithWidth);
    // One step of the clean-up, for the scheme prefix `protocol` ("http://").
    static std::string inputSpaceProtocol(const std::string& protocol,
                                          const std::string& withTargetString);

    // The product's web site, without a trailing slash.
    static std::string productSiteURL();
    static std::string probeURL();
};
