#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Utf16.h"

namespace ui {

// The edits of one text input that undo and redo walk back and forth (Ctrl+Z, Ctrl+Shift+Z),
// as a desktop's fields keep them. A step is one replacement: the text removed at a place
// (UTF-16 units) and the text put there, with the selection before it. Runs coalesce into one
// step as a desktop's fields do: characters typed one after another (an input method's
// composing included), Backspaces one after another, Deletes one after another. A run ends
// where the caret moved, another kind of edit came, or an undo or redo; a paste, a cut or a
// selection deleted is a step of its own. A new edit makes what was undone no longer
// redoable.
class TextEditHistory {
  public:
    enum class Kind { Typing, DeletingBackward, DeletingForward, Other };

    struct Step {
        std::size_t location = 0;  // UTF-16 units
        std::string removed;
        std::string inserted;
        foundation::Range selectionBefore;
        Kind kind = Kind::Other;
    };

    // Held at most: the oldest steps go first past either.
    static constexpr std::size_t kMaximumSteps = 100;
    static constexpr std::size_t kMaximumBytes = 4 << 20;

    // `range` of the text (before the edit) holding `removed` became `inserted`.
    void record(Kind kind, foundation::Range range, const std::string& removed,
                const std::string& inserted, foundation::Range selectionBefore);
    // The next edit starts a step of its own (the caret moved).
    void endRun() { runOpen_ = false; }
    void clear();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step an undo reverts (or a redo makes again); absent when there is none.
    std::optional<Step> nextUndo() const;
    std::optional<Step> nextRedo() const;
    // The step was reverted (made again): it moves to the other side.
    void didUndo();
    void didRedo();

  private:
    static std::size_t bytesOf(const Step& step);
    void trim();

    std::deque<Step> undo_;
    std::vector<Step> redo_;
    std::size_t bytes_ = 0;  // held by undo_ and redo_
    bool runOpen_ = false;
};

}  // namespace ui
