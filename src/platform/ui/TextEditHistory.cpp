#include "platform/ui/TextEditHistory.h"

#include <utility>

namespace ui {

namespace utf16 = foundation::utf16;

void TextEditHistory::record(Kind kind, foundation::Range range, const std::string& removed,
                             const std::string& inserted, foundation::Range selectionBefore) {
    for (const Step& step : redo_)
        bytes_ -= bytesOf(step);
    redo_.clear();
    if (runOpen_ && !undo_.empty() && undo_.back().kind == kind) {
        Step& last = undo_.back();
        const std::size_t before = bytesOf(last);
        bool merged = false;
        switch (kind) {
            case Kind::Typing: {
                // Typing goes on where the run's own text ends, or changes inside it (an input
                // method composing its word).
                const std::size_t end = last.location + utf16::length(last.inserted);
                if (range.location >= last.location && range.end() <= end) {
                    last.inserted = utf16::replacing(
                        last.inserted, {range.location - last.location, range.length}, inserted);
                    merged = true;
                }
                break;
            }
            case Kind::DeletingBackward:
                if (last.inserted.empty() && inserted.empty() && range.end() == last.location) {
                    last.location = range.location;
                    last.removed = removed + last.removed;
                    merged = true;
                }
                break;
            case Kind::DeletingForward:
                if (last.inserted.empty() && inserted.empty() && range.location == last.location) {
                    last.removed += removed;
                    merged = true;
                }
                break;
            case Kind::Other:
                break;
        }
        if (merged) {
            bytes_ = bytes_ - before + bytesOf(last);
            if (last.removed.empty() && last.inserted.empty()) {
                // A run that took back all it typed changed nothing.
                bytes_ -= bytesOf(last);
                undo_.pop_back();
                runOpen_ = false;
            }
            trim();
            return;
        }
    }
    Step step{range.location, removed, inserted, selectionBefore, kind};
    bytes_ += bytesOf(step);
    undo_.push_back(std::move(step));
    runOpen_ = kind != Kind::Other;
    trim();
}

void TextEditHistory::clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    runOpen_ = false;
}

std::optional<TextEditHistory::Step> TextEditHistory::nextUndo() const {
    if (undo_.empty())
        return std::nullopt;
    return undo_.back();
}

std::optional<TextEditHistory::Step> TextEditHistory::nextRedo() const {
    if (redo_.empty())
        return std::nullopt;
    return redo_.back();
}

void TextEditHistory::didUndo() {
    runOpen_ = false;
    if (undo_.empty())
        return;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
}

void TextEditHistory::didRedo() {
    runOpen_ = false;
    if (redo_.empty())
        return;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
}

std::size_t TextEditHistory::bytesOf(const Step& step) {
    return step.removed.size() + step.inserted.size();
}

void TextEditHistory::trim() {
    while (!undo_.empty() &&
           (undo_.size() + redo_.size() > kMaximumSteps || bytes_ > kMaximumBytes)) {
        bytes_ -= bytesOf(undo_.front());
        undo_.pop_front();
        if (undo_.empty())
            runOpen_ = false;
    }
}

}  // namespace ui
