/*
 * Loads typed addresses into a web view and builds the plain view of a web page screen, a white
 * root with one web view over it.
 */
#include "app/uikit/UIWebView+Helper.h"

#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/Color.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace Helper {

void loadURLString(ui::WebView& webView, const std::string& text) {
    webView.loadRequest(net::URLRequest(foundation::percentEncoding::legalURLEscaped(text)));
}

std::shared_ptr<ui::WebView> installWebPageView(ui::ViewController& controller) {
    auto root = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    root->setBackgroundColor(graphics::Color::white());
    // The web view starts at the root's full size, and the flexible width and height keep it
    // covering the root when that is resized.
    auto web = std::make_shared<ui::WebView>(root->bounds());
    web->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                             ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(web);
    controller.setView(root);
    return web;
}

}  // namespace Helper
