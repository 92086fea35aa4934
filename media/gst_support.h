// GStreamer start-up, the media layer's debug category and owning handles for GStreamer
// objects. Private to media/.
#pragma once

#include <gst/gst.h>

#include <type_traits>
#include <utility>

GST_DEBUG_CATEGORY_EXTERN(qv_media_debug);

/// Sets up the environment GStreamer starts in (how ORC runs), once per process. Changes the
/// environment: runs before other threads read it where that matters (see StartMediaWarmUp).
void PrepareMediaEnvironment();

/// Starts GStreamer once per process; false when it cannot start.
bool EnsureGstreamer();

/// Whether one of `element`'s source pads passes `matches`.
template <typename Matches>
bool AnySourcePad(GstElement* element, Matches matches) {
    bool found = false;
    GstIterator* pads = gst_element_iterate_src_pads(element);
    GValue item = G_VALUE_INIT;
    while (!found && gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
        found = matches(GST_PAD(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    return found;
}

/// Owns one reference to a GObject (elements, pads, buses) or a mini object (caps, samples,
/// buffers, messages). Adopt() takes over the caller's reference; Ref() adds one.
template <typename T>
class GstRef {
public:
    GstRef() noexcept = default;
    static GstRef Adopt(T* p) noexcept {
        GstRef r;
        r.p_ = p;
        return r;
    }
    static GstRef Ref(T* p) noexcept {
        if (p) AddRef(p);
        return Adopt(p);
    }
    GstRef(const GstRef& o) noexcept { *this = Ref(o.p_); }
    GstRef(GstRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    GstRef& operator=(GstRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~GstRef() noexcept { Reset(); }

    void Reset() noexcept {
        if (T* p = std::exchange(p_, nullptr)) Unref(p);
    }
    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T* Detach() noexcept { return std::exchange(p_, nullptr); }

private:
    static void AddRef(T* p) {
        if constexpr (IsMini())
            gst_mini_object_ref(GST_MINI_OBJECT_CAST(p));
        else
            g_object_ref(p);
    }
    static void Unref(T* p) {
        if constexpr (IsMini())
            gst_mini_object_unref(GST_MINI_OBJECT_CAST(p));
        else
            g_object_unref(p);
    }
    static constexpr bool IsMini() {
        return std::is_same_v<T, GstCaps> || std::is_same_v<T, GstSample> ||
               std::is_same_v<T, GstBuffer> || std::is_same_v<T, GstMessage> ||
               std::is_same_v<T, GstEvent> || std::is_same_v<T, GstQuery>;
    }

    T* p_ = nullptr;
};
