// Hosting a control: create it by ProgID, load its persisted block and connect an event sink
// to its default event interface; the sink leaves again when the site goes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "com_ptr.h"
#include "connection_point.h"

namespace com {

/// Called for each event with its DISPID and its arguments in declaration order (the first
/// parameter first). The arguments belong to the caller: copy what must outlive the call.
using EventHandler = std::function<void(DISPID dispid, std::span<const VARIANT> args)>;

/// A new sink for the dispatch event interface `events` that calls `handler`.
HRESULT CreateEventSink(const IID& events, EventHandler handler, IDispatch** sink);

class ControlSite {
public:
    ControlSite() = default;
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;
    ~ControlSite() { Reset(); }

    /// Creates the control registered under `progid`, loads `persisted` through
    /// IPersistStreamInit (or starts it new when the block is empty) and, when `sink` is given,
    /// connects it to the control's default source interface.
    HRESULT Create(std::string_view progid, std::span<const uint8_t> persisted, IDispatch* sink);
    /// Disconnects the sink and lets the control go.
    void Reset();

    /// The control, asked for another interface; empty when refused or not created.
    template <typename T>
    ComPtr<T> As() const {
        return control_.As<T>(T::iid);
    }

private:
    ComPtr<IUnknown> control_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

}  // namespace com
