#include "platform/ui/SheetViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace ui {

SheetViewController::SheetViewController(std::string title, std::string cancelTitle,
                                         std::optional<std::string> actionTitle)
    : barTitle_(std::move(title)),
      cancelTitle_(std::move(cancelTitle)),
      actionTitle_(std::move(actionTitle)) {}

std::shared_ptr<Button> SheetViewController::barButton(const Rect& frame) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(frame);
    button->titleLabel()->setFont(graphics::Font::systemFont(17));
    return button;
}

void SheetViewController::loadView() {
    const Rect screen = Screen::mainScreen().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(graphics::Color::white());
    root->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);

    auto bar = std::make_shared<View>(Rect(0, 0, screen.width(), kBarHeight));
    bar->setBackgroundColor(graphics::Color::white(0.97));
    bar->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
    titleLabel_ = std::make_shared<Label>(Rect(80, 0, screen.width() - 160, kBarHeight));
    titleLabel_->setText(barTitle_);
    titleLabel_->setFont(graphics::Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    bar->addSubview(titleLabel_);

    // The controller is held weakly by its buttons: the sheet owns them.
    std::weak_ptr<ViewController> weakSelf = self<ViewController>();
    // The bar's buttons are the system's: tinted titles that read on the light bar.
    cancelButton_ = barButton(Rect(8, 0, 72, kBarHeight));
    cancelButton_->setTitle(cancelTitle_, ControlStateNormal);
    cancelButton_->addEventHandler(
        [weakSelf](Control&) {
            if (auto me = std::dynamic_pointer_cast<SheetViewController>(weakSelf.lock()))
                me->cancelPressed();
        },
        ControlEventTouchUpInside);
    bar->addSubview(cancelButton_);
    if (actionTitle_) {
        actionButton_ = barButton(Rect(screen.width() - 80, 0, 72, kBarHeight));
        actionButton_->titleLabel()->setFont(graphics::Font::boldSystemFont(17));
        actionButton_->setTitle(*actionTitle_, ControlStateNormal);
        actionButton_->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin);
        actionButton_->addEventHandler(
            [weakSelf](Control&) {
                if (auto me = std::dynamic_pointer_cast<SheetViewController>(weakSelf.lock()))
                    me->actionPressed();
            },
            ControlEventTouchUpInside);
        bar->addSubview(actionButton_);
    }
    root->addSubview(bar);

    content_ =
        std::make_shared<View>(Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
    content_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    root->addSubview(content_);
    setView(root);
}

std::string SheetViewController::joinRecipients(const std::vector<std::string>& recipients) {
    std::string out;
    for (const auto& r : recipients)
        out += (out.empty() ? "" : ", ") + r;
    return out;
}

std::vector<std::string> SheetViewController::splitRecipients(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    auto flush = [&] {
        const auto b = current.find_first_not_of(" \t");
        const auto e = current.find_last_not_of(" \t");
        if (b != std::string::npos)
            out.push_back(current.substr(b, e - b + 1));
        current.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';')
            flush();
        else
            current += c;
    }
    flush();
    return out;
}

}  // namespace ui
