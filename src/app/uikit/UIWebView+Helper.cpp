#include "app/uikit/UIWebView+Helper.h"

#include "platform/foundation/PercentEncoding.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/WebView.h"

namespace Helper {

void loadURLString(ui::WebView& webView, const std::string& text) {
    webView.loadRequest(net::URLRequest(foundation::percentEncoding::legalURLEscaped(text)));
}

}  // namespace Helper
