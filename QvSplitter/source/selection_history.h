// The selection's history, for undo and redo: a pure record of start/end pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct SelectionRange {
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const SelectionRange&) const = default;
};

/// The ranges the selection has had, newest last, and those undone since.
class SelectionHistory {
public:
    static constexpr std::size_t kLimit = 100;  ///< the oldest changes beyond this are forgotten

    /// A new movie: `current` is the only range, nothing to undo or redo.
    void Reset(SelectionRange current);
    /// The selection became `current`; the same range again records nothing. A new change
    /// forgets what was undone.
    void Record(SelectionRange current);
    /// The range before the current one, which becomes current; nullopt when there is none.
    std::optional<SelectionRange> Undo();
    /// The range last undone, which becomes current again; nullopt when there is none.
    std::optional<SelectionRange> Redo();
    bool CanUndo() const { return done_.size() > 1; }
    bool CanRedo() const { return !undone_.empty(); }

private:
    std::vector<SelectionRange> done_;  // back() is the current range
    std::vector<SelectionRange> undone_;
};
