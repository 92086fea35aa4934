// The selection's undo and redo record.
#include "source/selection_history.h"

// Keeps the current range at the back of done_, so undo needs two entries there; undone ranges
// wait in undone_ for Redo.
void SelectionHistory::Reset(SelectionRange current) {
    done_.assign(1, current);
    undone_.clear();
}

void SelectionHistory::Record(SelectionRange current) {
    // Returns before undone_ is cleared, so recording the current range again keeps Redo
    // available.
    if (!done_.empty() && done_.back() == current) return;
    done_.push_back(current);
    if (done_.size() > kLimit) done_.erase(done_.begin());
    undone_.clear();
}

std::optional<SelectionRange> SelectionHistory::Undo() {
    if (!CanUndo()) return std::nullopt;
    undone_.push_back(done_.back());
    done_.pop_back();
    return done_.back();
}

std::optional<SelectionRange> SelectionHistory::Redo() {
    if (!CanRedo()) return std::nullopt;
    done_.push_back(undone_.back());
    undone_.pop_back();
    return done_.back();
}
