#pragma once

// The host of the older other menu: a BaseViewController inside a navigation controller,
// which carries the pages the menu opens. A host that takes the menu's selections says so;
// the menu then tells it of banner and notice taps (1 banner, 2 notices heading, 3 to 5
// the first to third notice).
class OtherMenuViewControllerDelegate {
  public:
    virtual ~OtherMenuViewControllerDelegate() = default;
    // Without it the menu's rows do nothing and its banner tells nobody.
    virtual bool answersMenuSelection() const { return false; }
    virtual void otherMenuControllerDidSelectMenuWithType(long type) {}
};
