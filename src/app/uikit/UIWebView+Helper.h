#pragma once

#include <string>

namespace ui {
class WebView;
}

namespace Helper {

// Loads the address after escaping what a URL may not hold (spaces, non-ASCII text).
void loadURLString(ui::WebView& webView, const std::string& text);

}  // namespace Helper
