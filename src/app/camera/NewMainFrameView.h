#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}
class UsageLogPort;
class NewMainFrameView;

class NewMainFrameViewDelegate {
  public:
    virtual ~NewMainFrameViewDelegate() = default;
    virtual void frameMenuViewDidChangeIndex(NewMainFrameView& frameView) = 0;
};

// The frame panel: no frame or one of four frames around the photo. The chosen button
// cannot be pressed again.
class NewMainFrameView : public ui::View {
  public:
    // `log` takes the panel's stamps.
    NewMainFrameView(const ui::Rect& frame, std::shared_ptr<UsageLogPort> log);

    unsigned frameIndex() const { return frameIndex_; }
    void setFrameIndex(unsigned index);
    // "frame01.png" to "frame04.png", nothing for no frame.
    std::optional<std::string> selectedFrameFileName() const;
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    void setDelegate(const std::shared_ptr<NewMainFrameViewDelegate>& delegate) {
        delegate_ = delegate;
    }

    void pressFrameButton(const std::shared_ptr<ui::Button>& sender);

    // What the frame and blur panels share: a row of 52-point choice buttons (tags 0, 1 …)
    // centred in the panel, and the chosen one marked and made unpressable.
    static std::vector<std::shared_ptr<ui::Button>> choiceButtons(
        ui::View& panel, const std::vector<graphics::Image>& images,
        const std::vector<std::string>& labels);
    static void markChoice(const std::vector<std::shared_ptr<ui::Button>>& buttons, unsigned index);

  private:
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    unsigned frameIndex_ = 0;
    std::weak_ptr<NewMainFrameViewDelegate> delegate_;
    std::shared_ptr<UsageLogPort> log_;
};
