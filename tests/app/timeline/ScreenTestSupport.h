#pragma once

#include <memory>
#include <string>

#include "app/account/AccountPorts.h"
#include "app/account/LRVRegistrationScenes.h"
#include "app/shell/AccountPortAdapters.h"
#include "app/uikit/UikitTestSupport.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "support/StandInService.h"

namespace timelinetest {

// A square picture of a flat colour with a lighter disc, served as PNG by the stand-in.
inline std::string photoPNG(int seed) {
    const graphics::Color colours[] = {
        graphics::Color::rgb255(231, 111, 81),  graphics::Color::rgb255(42, 157, 143),
        graphics::Color::rgb255(233, 196, 106), graphics::Color::rgb255(38, 70, 83),
        graphics::Color::rgb255(244, 162, 97),  graphics::Color::rgb255(120, 94, 160)};
    graphics::Context context({64, 64}, true, 1);
    context.setFillColor(colours[seed % 6]);
    context.fillRect({0, 0, 64, 64});
    context.setFillColor(graphics::Color::white().withAlpha(0.5));
    context.fillEllipse({double(12 + seed % 3 * 6), 14, 30, 30});
    auto bytes = graphics::encodePNG(context.makeImage());
    return std::string(bytes.begin(), bytes.end());
}

// Serves "/img/<n>.png" with photoPNG(n).
inline void servePhotos(testsupport::StandInService& service) {
    service.route("GET", "/img/*", [](const testsupport::RecordedRequest& request) {
        const auto name = request.path.substr(5);
        return testsupport::CannedResponse::text(photoPNG(std::atoi(name.c_str())), "image/png");
    });
}

// A window fixture whose root is a tab bar controller with one navigation stack.
class ScreenFixture : public uikittest::WindowFixture {
  protected:
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::TabBarController> tabs;

    void SetUp() override {
        WindowFixture::SetUp();
        // The registration screens, which the shell registers at start-up.
        LRVRegistrationScenes::registerStoryboard(AccountPortAdapters::make());
    }

    void showInTabs(const std::shared_ptr<ui::ViewController>& screen) {
        navigation = std::make_shared<ui::NavigationController>(screen);
        tabs = std::make_shared<ui::TabBarController>();
        tabs->setViewControllers({navigation}, false);
        window->setRootViewController(tabs);
        advance(1);
    }
    // The table's rows in each section.
    static std::vector<long> rows(ui::TableView& table) {
        std::vector<long> counts;
        for (long s = 0; s < table.numberOfSections(); ++s)
            counts.push_back(table.numberOfRowsInSection(s));
        return counts;
    }
};

}  // namespace timelinetest
