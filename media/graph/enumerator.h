// One enumerator for pins and filters: Next, Skip, Reset and Clone over a fixed list.
#pragma once

#include <vector>

#include "com/com_ptr.h"
#include "com/object.h"

namespace media {

// Walks a private list of referenced items, so changes to the graph or filter do not disturb a
// walk under way. The position stays between zero and the list's size; Next and Skip stop at the
// end and answer S_FALSE when they fall short.
template <typename Enum, typename Item>
class Enumerator final : public com::Object<Enum> {
public:
    Enumerator(std::vector<ComPtr<Item>> items, size_t position) noexcept
        : com::Object<Enum>(nullptr), items_(std::move(items)), position_(position) {}

    static HRESULT Make(std::vector<ComPtr<Item>> items, size_t position, Enum** out) {
        if (!out) return E_POINTER;
        *out = new Enumerator(std::move(items), position);
        return S_OK;
    }

    HRESULT Next(ULONG count, Item** out, ULONG* fetched) override {
        // The fetched count may be left out for a single item, where the result code already tells
        // whether one came.
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && position_ < items_.size(); ++n, ++position_) {
            out[n] = items_[position_].Get();
            out[n]->AddRef();
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        // With 5 items at position 3, Skip(4) finds 2 left, moves to 5 and returns S_FALSE.
        size_t left = items_.size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        position_ = 0;
        return S_OK;
    }
    // The copy starts at the current position and then moves on its own.
    HRESULT Clone(Enum** copy) override { return Make(items_, position_, copy); }

protected:
    void* FindInterface(REFIID riid) override {
        return riid == Enum::iid ? static_cast<Enum*>(this) : nullptr;
    }

private:
    std::vector<ComPtr<Item>> items_;
    size_t position_;
};

}  // namespace media
