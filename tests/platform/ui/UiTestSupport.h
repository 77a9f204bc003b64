#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/TestFixture.h"

namespace uitest {

// What the view's own drawRect draws (not its subviews), seen through its bounds.
inline graphics::Image drawnByItself(ui::View& view, double scale = 1) {
    graphics::Context context(view.bounds().size, false, scale);
    graphics::Context::push(context);
    context.translate(-view.bounds().x(), -view.bounds().y());
    view.drawRect(view.bounds());
    // As the renderer does: an input's selection and caret over its own drawing.
    if (auto* input = dynamic_cast<ui::TextInput*>(&view))
        input->drawEditingMarks();
    graphics::Context::pop();
    return context.makeImage();
}

// How many pixels of `image` that are drawn (mostly opaque) satisfy `ink(r, g, b)`.
template <class Ink>
int countInk(const graphics::Image& image, Ink ink) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            n += p[3] >= 128 && ink(int(p[0]), int(p[1]), int(p[2]));
        }
    }
    return n;
}

// A fresh sandbox and manual clock, plus the UI's own shared state reset.
class UiFixture : public testsupport::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        ui::Storyboard::resetRegistry();
        ui::Nib::resetRegistry();
        ui::View::setAnimationsEnabled(true);
    }
    void TearDown() override {
        ui::Storyboard::resetRegistry();
        Fixture::TearDown();
    }

    // A key, visible window showing `root`.
    std::shared_ptr<ui::Window> showInWindow(const std::shared_ptr<ui::ViewController>& root) {
        auto window = std::make_shared<ui::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return window;
    }
};

// A root controller shown in a key window, for the tests of what it presents.
class PresentingFixture : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        root = std::make_shared<ui::ViewController>();
        window = showInWindow(root);
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
};

// Points equal up to rounding.
inline void expectNear(ui::Point a, ui::Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << graphics::toString(a) << " vs " << graphics::toString(b);
    EXPECT_NEAR(a.y, b.y, 1e-9) << graphics::toString(a) << " vs " << graphics::toString(b);
}

// Rectangles equal up to rounding.
inline void expectNear(const ui::Rect& a, const ui::Rect& b) {
    expectNear(a.origin, b.origin);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-9) << "width";
    EXPECT_NEAR(a.size.height, b.size.height, 1e-9) << "height";
}

// A controller that writes each lifecycle call into a shared log as "<name>.<call>".
class LoggingController : public ui::ViewController {
  public:
    LoggingController(std::string name, std::shared_ptr<std::vector<std::string>> log)
        : name_(std::move(name)), log_(std::move(log)) {}

    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool animated) override { add("viewWillAppear"); }
    void viewDidAppear(bool animated) override { add("viewDidAppear"); }
    void viewWillDisappear(bool animated) override { add("viewWillDisappear"); }
    void viewDidDisappear(bool animated) override { add("viewDidDisappear"); }

    const std::string& name() const { return name_; }

  protected:
    void add(const std::string& call) { log_->push_back(name_ + "." + call); }

  private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> log_;
};

using Log = std::vector<std::string>;

inline std::shared_ptr<Log> makeLog() {
    return std::make_shared<Log>();
}

}  // namespace uitest
