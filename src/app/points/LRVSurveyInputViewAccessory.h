#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class Button;
}

// The bar above the questionnaire's keyboard and date picker: one done button.
class LRVSurveyInputViewAccessory : public ui::View {
  public:
    LRVSurveyInputViewAccessory();
    ~LRVSurveyInputViewAccessory() override;

    std::shared_ptr<ui::Button> doneButton() const { return doneButton_.lock(); }
    void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

  private:
    void doneButtonTapped();

    std::weak_ptr<ui::Button> doneButton_;
    std::function<void()> completion_;
};
