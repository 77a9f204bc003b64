#pragma once

#include <memory>
#include <string>

namespace ui {
class ViewController;
class WebView;
}  // namespace ui

namespace Helper {

// Loads the address after escaping what a URL may not hold (spaces, non-ASCII text).
void loadURLString(ui::WebView& webView, const std::string& text);

// The view of a web page screen: a white screen-sized view with a web view over all of
// it, given to `controller` as its view; answers the web view.
std::shared_ptr<ui::WebView> installWebPageView(ui::ViewController& controller);

}  // namespace Helper
